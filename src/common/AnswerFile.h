#pragma once
// Answer files: small text files a CAD program or one of its macros writes
// for the link (a picked point, a version, the end of a request). They are
// read whole with a size limit; anything missing, larger than the limit or
// holding bytes no text has counts as no answer.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// The largest answer any exchange of the link expects (a bounding box, a
// version, a drawing's path: a few hundred bytes).
inline constexpr std::size_t kMaxAnswerFileBytes = 64 * 1024;

// The file's lines as UTF-8 (Windows-1250 when not valid UTF-8), CR LF or LF
// ended, without their line ends; nullopt when the file is missing, cannot be
// read, is larger than `maxBytes` or holds a NUL byte.
std::optional<std::vector<std::string>> ReadAnswerLines(const std::string& path,
                                                        std::size_t maxBytes = kMaxAnswerFileBytes);

}  // namespace velmora
