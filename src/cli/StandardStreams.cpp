/*
 * Wraps a file descriptor as a byte source that counts the bytes it reads, so progress can follow
 * them, and wraps an output stream as a sink that gives one fixed message when the stream fails.
 */
#include "cli/StandardStreams.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "files/SystemErrorText.h"

namespace velmora {

long DescriptorSource::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(fd_, buffer, size);
    // A count of zero means end of input and is returned as it is.
    if (count >= 0) {
      bytesRead_ += static_cast<std::uint64_t>(count);
      return static_cast<long>(count);
    }
    // A read interrupted by a signal is retried rather than reported as a failure.
    if (errno == EINTR) continue;
    error_ = std::string("Nie można odczytać standardowego wejścia: ") + SystemErrorText(errno);
    return -1;
  }
}

std::uint64_t DescriptorSource::KnownSize() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

bool StreamSink::Write(std::string_view bytes) {
  if (!out_) return false;
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out_);
}

std::string StreamSink::Error() const { return kStandardOutputError; }

}  // namespace velmora
