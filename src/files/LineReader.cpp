#include "files/LineReader.h"

#include <algorithm>
#include <cstring>

namespace velmora {

long MemorySource::Read(char* buffer, std::size_t size) {
  const std::size_t count = std::min(size, bytes_.size() - position_);
  std::memcpy(buffer, bytes_.data() + position_, count);
  position_ += count;
  return static_cast<long>(count);
}

LineReader::LineReader(ByteSource& source) : source_(source), buffer_(kChunkSize) {}

bool LineReader::Fill() {
  if (atEnd_ || failed_) return false;
  if (begin_ > 0) {
    // Move the unfinished line to the front to make room behind it.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line longer than the buffer
  const long got = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
  if (got < 0) {
    failed_ = true;
    return false;
  }
  if (got == 0) {
    atEnd_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  return true;
}

ReadStatus LineReader::Next(TextLine& line) {
  while (true) {
    const char* from = buffer_.data() + begin_ + scanned_;
    const std::size_t left = end_ - begin_ - scanned_;
    const void* hit = left > 0 ? std::memchr(from, '\n', left) : nullptr;
    if (hit != nullptr) {
      const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data());
      std::size_t textEnd = lf;
      if (textEnd > begin_ && buffer_[textEnd - 1] == '\r') --textEnd;
      line.text = std::string_view(buffer_.data() + begin_, textEnd - begin_);
      line.ending = std::string_view(buffer_.data() + textEnd, lf + 1 - textEnd);
      begin_ = lf + 1;
      scanned_ = 0;
      return ReadStatus::Line;
    }
    scanned_ = end_ - begin_;
    const std::size_t scannedBefore = scanned_;
    if (!Fill()) {
      if (failed_) return ReadStatus::Error;
      if (end_ == begin_) return ReadStatus::End;
      // The last line has no line end.
      line.text = std::string_view(buffer_.data() + begin_, end_ - begin_);
      line.ending = {};
      begin_ = end_;
      scanned_ = 0;
      return ReadStatus::Line;
    }
    scanned_ = scannedBefore;
  }
}

}  // namespace velmora
