#pragma once
// Files opened for streaming: a reading source for LineReader and a buffered
// writer. Both report failures by their results and keep the error text, with
// the file's path, for the message the user sees.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/LineReader.h"

namespace velmora {

// Where written bytes go: a file or, in tests, a string.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // False once a write failed; later writes are ignored.
  virtual bool Write(std::string_view bytes) = 0;
  virtual std::string Error() const { return "Nie można zapisać danych"; }
};

class StringSink : public OutputSink {
 public:
  bool Write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

// Swallows everything (the reading-only modes).
class NullSink : public OutputSink {
 public:
  bool Write(std::string_view) override { return true; }
};

class FileSource : public ByteSource {
 public:
  FileSource() = default;
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  bool Open(const std::filesystem::path& path);
  long Read(char* buffer, std::size_t size) override;
  std::string Error() const override { return error_; }
  // The size of a regular file; 0 for a pipe or a device.
  std::uint64_t Size() const override;

 private:
  int fd_ = -1;
  std::filesystem::path path_;
  std::string error_;
};

class FileOutput : public OutputSink {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  FileOutput() = default;
  ~FileOutput() override;
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  // Creates or truncates the file. `mode` are the permission bits of a new file
  // (a file that already exists keeps its own). Refuses to follow a symbolic link
  // when `noFollow` is set.
  // `exclusive`: only a new file is created; an existing one is left alone and
  // the open fails.
  bool Open(const std::filesystem::path& path, unsigned mode = 0666, bool noFollow = false,
            bool exclusive = false);
  bool Write(std::string_view bytes) override;
  // Gives the open file these permission bits, owner and group (the owner and
  // group only where the user may; a failure there is no error).
  bool CopyOwnership(unsigned mode, unsigned owner, unsigned group);
  // Writes what is buffered, flushes it to the device and closes the file.
  bool Finish();
  std::string Error() const override { return error_; }
  // The errno of the first failure, 0 when none.
  int ErrorNumber() const { return errorNumber_; }

 private:
  bool Flush();
  bool Fail(const char* what, int errorNumber);

  int fd_ = -1;
  std::filesystem::path path_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::string error_;
  int errorNumber_ = 0;
};

// True when both paths name one existing file (links included).
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Opens `source` and `destination` and runs `work` from one to the other, then
// flushes the destination to the device. The error text names the file that failed.
template <typename Work>
auto StreamFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                Work work) -> decltype(work(std::declval<LineReader&>(), std::declval<OutputSink&>())) {
  decltype(work(std::declval<LineReader&>(), std::declval<OutputSink&>())) result;
  FileSource input;
  if (!input.Open(source)) {
    result.error = input.Error();
    return result;
  }
  if (IsSameFile(source, destination)) {
    // Truncating the destination would destroy the source before it is read.
    result.error = "Plik wynikowy " + destination.string() + " jest plikiem źródłowym";
    return result;
  }
  FileOutput output;
  if (!output.Open(destination)) {
    result.error = output.Error();
    return result;
  }
  LineReader reader(input);
  result = work(reader, output);
  const bool finished = output.Finish();
  if (result.ok && !finished) result.ok = false;
  if (!result.ok && !output.Error().empty()) result.error = output.Error();
  return result;
}

// "Nie można <what> pliku <path>: <reason>" (the text of an I/O failure).
std::string FileErrorText(const char* what, const std::filesystem::path& path, int errorNumber);

}  // namespace velmora
