#pragma once
// Lines of a dump file, read in fixed-size chunks so that memory does not grow
// with the file. A line ends at "\n" or "\r\n"; the last line may lack one.
// The same reading over text in memory serves tests and fuzzing.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class DumpLines {
 public:
  static constexpr std::size_t kChunkSize = 1 << 20;

  // Lines of `text`, which must stay alive while they are read.
  explicit DumpLines(std::string_view text);
  // Lines of the file at `path`, read `chunkSize` bytes at a time; Opened()
  // is false when it cannot be read.
  // (A path, not text: a std::string matches neither constructor exactly.)
  explicit DumpLines(const std::filesystem::path& path, std::size_t chunkSize = kChunkSize);
  // Lines of an open stream, which is closed at the end.
  DumpLines(std::FILE* file, std::size_t chunkSize);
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
  std::size_t chunkSize_ = kChunkSize;
  bool opened_ = true;
  std::vector<char> buffer_;
  std::string_view rest_;  // unread text: in buffer_ for a file, else the caller's
  bool fileEnded_ = false;
};

}  // namespace velmora
