#pragma once
// The standard streams as the files library's byte source and output sink,
// for FILE "-" of the transform command.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "files/FileStreams.h"
#include "files/LineReader.h"

namespace velmora {

// The message when standard output cannot take the data.
inline constexpr const char* kStandardOutputError = "Nie można zapisać danych na standardowe wyjście";

// Reads an open file descriptor (standard input: 0) and counts the bytes.
class DescriptorSource : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  long Read(char* buffer, std::size_t size) override;
  std::string Error() const override { return error_; }
  std::uint64_t BytesRead() const { return bytesRead_; }
  // The size of a regular file behind the descriptor; 0 for a pipe or a terminal.
  std::uint64_t KnownSize() const;

 private:
  int fd_;
  std::uint64_t bytesRead_ = 0;
  std::string error_;
};

// Writes into a stream (standard output).
class StreamSink : public OutputSink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  bool Write(std::string_view bytes) override;
  std::string Error() const override;

 private:
  std::ostream& out_;
};

}  // namespace velmora
