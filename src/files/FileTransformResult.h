#pragma once
// The outcome of transforming one text or DXF file.
#include <cstdint>
#include <string>

namespace velmora {

struct FileTransformResult {
  bool ok = false;
  bool cancelled = false;              // stopped on request (ok is false, error empty)
  std::string error;                   // why the file failed (empty when ok)
  std::uint64_t pointsTransformed = 0;
  std::uint64_t pointsLeft = 0;        // points the transformation could not handle, written as read
  std::uint64_t pointsOutsideArea = 0; // of pointsLeft: outside the source window or the target area
  std::uint64_t pointsPastLineLimit = 0; // of pointsLeft: text pairs after the 20th on their line
};

}  // namespace velmora
