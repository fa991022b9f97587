#pragma once
// Reading a byte stream line by line with a fixed-size chunk buffer. A line is
// handed out with its own line end ("\r\n", "\n", a lone "\r" as old Mac files
// have it, or nothing on a last line without one), so a writer can reproduce the
// file byte for byte. A line longer
// than the buffer makes the buffer grow to hold it: nothing is ever cut off.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Where bytes come from: a file or, in tests, a piece of memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; returns the count, 0 at the end, -1 on an error
  // (described by Error()).
  virtual long Read(char* buffer, std::size_t size) = 0;
  virtual std::string Error() const = 0;
  // The bytes the whole source holds, 0 when unknown (a pipe).
  virtual std::uint64_t Size() const { return 0; }
};

// A byte source over memory that stays alive while it is read.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  long Read(char* buffer, std::size_t size) override;
  std::string Error() const override { return {}; }
  std::uint64_t Size() const override { return bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

struct TextLine {
  std::string_view text;    // the line without its line end
  std::string_view ending;  // "\r\n", "\n", "\r" or empty (last line without a line end)
};

enum class ReadStatus { Line, End, Error };

class LineReader {
 public:
  static constexpr std::size_t kChunkSize = 64 * 1024;

  explicit LineReader(ByteSource& source);

  // The next line. Its views stay valid until the next call.
  ReadStatus Next(TextLine& line);

  // The error of the source after ReadStatus::Error.
  std::string Error() const { return source_.Error(); }

  // Bytes handed out so far, line ends included.
  std::uint64_t BytesRead() const { return consumed_; }
  // The size of the whole source, 0 when unknown.
  std::uint64_t BytesTotal() const { return source_.Size(); }

 private:
  bool Fill();  // reads more bytes behind end_; false at the end or on an error
  ReadStatus Hand(TextLine& line, std::size_t textEnd, std::size_t endingSize);

  ByteSource& source_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;    // first byte of the next line
  std::size_t end_ = 0;      // one past the last byte read
  std::size_t scanned_ = 0;  // bytes from begin_ already known to hold no line end
  std::uint64_t consumed_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
};

}  // namespace velmora
