#pragma once
// Small file operations that report failure by their result.
#include <optional>
#include <string>

namespace velmora {

// Copies `source` over `target` (an existing target is replaced); true only
// when the copy succeeded and the target exists afterwards.
bool CopyFileTo(const std::string& source, const std::string& target);

// Writes `text` as the whole content of the file (no line end added). The file
// is written beside the target and then put in its place, so a failed write
// leaves the old content; a symbolic link stays and the file it points to is
// replaced, with its access rights. A file that may not be written is refused.
// False on any failure.
bool WriteTextFile(const std::string& text, const std::string& path);

// The whole file as bytes; nullopt when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);

}  // namespace velmora
