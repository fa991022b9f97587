#pragma once
// Helpers the CAD link calls that have no work to do on Linux: there are no
// short 8.3 names and no 32-bit emulation layer. They keep the callers' shape.
#include <string>
#include <utility>

namespace velmora {

// The short form of a path: on Linux the path itself.
inline std::string GetShortPath(const std::string& path) { return path; }

// Whether the process runs under the 32-bit emulation layer, with the text
// the log records: never on Linux.
inline std::pair<bool, std::string> IsWow64() {
  return {false, "Process is NOT running on Wow64"};
}

}  // namespace velmora
