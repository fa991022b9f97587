/*
 * Turns a byte source into lines. Next scans the buffered bytes for a line end, Fill tops the
 * buffer up from the source (first moving the unfinished line to the front, or doubling the
 * buffer) when none is found, and Hand cuts the line out and moves begin_ past it. The views point
 * into buffer_, which the next Fill may shift or reallocate, so they last only until the next
 * call.
 */
#include "files/LineReader.h"

#include <algorithm>
#include <cstring>

namespace velmora {

long MemorySource::Read(char* buffer, std::size_t size) {
  // Never more than is left, so a read at the end returns 0 and the reader marks the end.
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
  // Only when the unfinished line alone fills the buffer: a 100 KiB line, for example, doubles 64
  // KiB to 128 KiB.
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

ReadStatus LineReader::Hand(TextLine& line, std::size_t textEnd, std::size_t endingSize) {
  line.text = std::string_view(buffer_.data() + begin_, textEnd - begin_);
  line.ending = std::string_view(buffer_.data() + textEnd, endingSize);
  consumed_ += textEnd + endingSize - begin_;
  begin_ = textEnd + endingSize;
  scanned_ = 0;
  return ReadStatus::Line;
}

ReadStatus LineReader::Next(TextLine& line) {
  while (true) {
    const char* data = buffer_.data();
    const std::size_t from = begin_ + scanned_;
    const void* lfHit = std::memchr(data + from, '\n', end_ - from);
    // With no LF the CR search runs to end_; otherwise it stops at the LF, so a CR ahead of the
    // first LF ends the line there.
    const std::size_t lf = lfHit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lfHit) - data) : end_;
    const void* crHit = std::memchr(data + from, '\r', lf - from);
    if (crHit != nullptr) {
      const std::size_t cr = static_cast<std::size_t>(static_cast<const char*>(crHit) - data);
      if (cr + 1 < end_) return Hand(line, cr, data[cr + 1] == '\n' ? 2 : 1);
      // A CR as the last byte read: its LF may come with the next chunk.
      scanned_ = cr - begin_;
      if (Fill()) continue;
      if (failed_) return ReadStatus::Error;
      return Hand(line, begin_ + scanned_, 1);
    }
    if (lfHit != nullptr) return Hand(line, lf, 1);
    // Nothing read so far holds a line end, so the next pass scans only the new bytes.
    scanned_ = end_ - begin_;
    if (!Fill()) {
      if (failed_) return ReadStatus::Error;
      if (end_ == begin_) return ReadStatus::End;
      return Hand(line, end_, 0);  // the last line has no line end
    }
  }
}

}  // namespace velmora
