/*
 * Splits bytes into lines without copying them. The text constructor only views the caller's
 * memory and starts out ended, so Fill never reads for it. The file constructors read chunks into
 * buffer_ through Fill, which keeps unread bytes at the buffer's front. Next returns a view into
 * rest_, which a later refill may move or overwrite.
 */
#include "drawing/DumpLines.h"

#include <algorithm>
#include <cstring>

namespace velmora {

DumpLines::DumpLines(std::string_view text) : rest_(text), fileEnded_(true) {}

DumpLines::DumpLines(const std::filesystem::path& path, std::size_t chunkSize)
    : DumpLines(std::fopen(path.c_str(), "rb"), chunkSize) {}

DumpLines::DumpLines(std::FILE* file, std::size_t chunkSize)
    : file_(file), chunkSize_(chunkSize > 0 ? chunkSize : 1) {
  opened_ = file_ != nullptr;
  // A file that did not open counts as ended, so Fill never reads from a null stream and every
  // read gives no line.
  fileEnded_ = !opened_;
}

DumpLines::~DumpLines() {
  if (file_) std::fclose(file_);
}

bool DumpLines::Fill() {
  if (fileEnded_) return false;
  // Keep the unread text at the front of the buffer, then read behind it.
  // The buffer grows only for a line longer than a chunk, never chunk by chunk.
  const std::size_t kept = rest_.size();
  // memmove, because the unread tail and the front of the buffer may overlap.
  if (kept > 0 && rest_.data() != buffer_.data()) std::memmove(buffer_.data(), rest_.data(), kept);
  // With a chunk of 4, 3 bytes kept and a 4-byte buffer, the buffer becomes max(8, 7) = 8 bytes.
  if (buffer_.size() < kept + chunkSize_) buffer_.resize(std::max(2 * buffer_.size(), kept + chunkSize_));
  const std::size_t got = std::fread(buffer_.data() + kept, 1, buffer_.size() - kept, file_);
  if (got == 0) fileEnded_ = true;
  rest_ = std::string_view(buffer_.data(), kept + got);
  return got > 0;
}

bool DumpLines::AtEnd() { return rest_.empty() && !Fill(); }

bool DumpLines::Next(std::string_view& line) {
  std::size_t scanned = 0;
  for (;;) {
    const char* found = rest_.size() > scanned
                            ? static_cast<const char*>(std::memchr(rest_.data() + scanned, '\n', rest_.size() - scanned))
                            : nullptr;
    if (found) {
      const std::size_t end = static_cast<std::size_t>(found - rest_.data());
      line = rest_.substr(0, end);
      rest_.remove_prefix(end + 1);
      break;
    }
    // Bytes already searched are not searched again after a refill. The offset stays right because
    // Fill moves rest_ to the front of the buffer.
    scanned = rest_.size();
    if (!Fill()) {
      if (rest_.empty()) return false;
      line = rest_;
      rest_ = {};
      break;
    }
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

std::string_view DumpLines::NextOrEmpty() {
  std::string_view line;
  return Next(line) ? line : std::string_view{};
}

}  // namespace velmora
