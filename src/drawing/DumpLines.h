#pragma once
// Lines of a dump file, read in fixed-size chunks so that memory does not grow
// with the file. A line ends at "\n" or "\r\n"; the last line may lack one.
// The same reading over text in memory serves tests and fuzzing.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class DumpLines {
 public:
  static constexpr std::size_t kChunkSize = 1 << 20;

  // Lines of `text`, which must stay alive while they are read.
  explicit DumpLines(std::string_view text);
  // Lines of the file at `path`; Opened() is false when it cannot be read.
  explicit DumpLines(const std::string& path);
  ~DumpLines();
  DumpLines(const DumpLines&) = delete;
  DumpLines& operator=(const DumpLines&) = delete;

  bool Opened() const { return opened_; }
  // The next line without its line end, valid until the next call; false at the end.
  bool Next(std::string_view& line);
  // The next line, or empty text at the end (as a read past the end gives).
  std::string_view NextOrEmpty();
  bool AtEnd();

 private:
  bool Fill();  // appends bytes from the file; false when there are none

  std::FILE* file_ = nullptr;
  bool opened_ = true;
  std::vector<char> buffer_;
  std::string_view rest_;  // unread text: in buffer_ for a file, else the caller's
  bool fileEnded_ = false;
};

}  // namespace velmora
