/*
 * Wraps POSIX file descriptors for streaming: FileSource reads raw bytes for LineReader, retrying
 * interrupted reads, and FileOutput gathers writes in a buffer sized at Open, flushing it when
 * full and, in Finish, syncing and closing the file. Both keep a failure as a text built by
 * FileErrorText, so callers check booleans and read Error() afterwards.
 */
#include "files/FileStreams.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/SystemErrorText.h"

namespace velmora {

std::string FileErrorText(const char* what, const std::filesystem::path& path, int errorNumber) {
  return std::string("Nie można ") + what + " pliku " + path.string() + ": " + SystemErrorText(errorNumber);
}

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {}, sb {};
  // Equal device and inode numbers mean one file whatever the paths; if either stat fails the
  // answer is false.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileSource::Open(const std::filesystem::path& path) {
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = FileErrorText("otworzyć", path, errno);
    return false;
  }
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

std::uint64_t FileSource::Size() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

long FileSource::Read(char* buffer, std::size_t size) {
  if (fd_ < 0) {
    error_ = FileErrorText("odczytać", path_, EBADF);
    return -1;
  }
  while (true) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<long>(got);
    // An interrupted read is retried; a result of 0 is the end of the file.
    if (errno == EINTR) continue;
    error_ = FileErrorText("odczytać", path_, errno);
    return -1;
  }
}

FileOutput::~FileOutput() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileOutput::Fail(const char* what, int errorNumber) {
  // Only the first failure is kept, so a later sync or close error does not hide the write error
  // that came first.
  if (error_.empty()) {
    error_ = FileErrorText(what, path_, errorNumber);
    errorNumber_ = errorNumber;
  }
  return false;
}

bool FileOutput::Open(const std::filesystem::path& path, unsigned mode, bool noFollow,
                      bool exclusive) {
  path_ = path;
  error_.clear();
  errorNumber_ = 0;
  // An exclusive open uses O_EXCL without O_TRUNC and fails with EEXIST on any existing name,
  // which lets TransformFileInto move on to the next companion name.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  if (noFollow) flags |= O_NOFOLLOW;
  fd_ = ::open(path.c_str(), flags, static_cast<mode_t>(mode));
  if (fd_ < 0) return Fail("utworzyć", errno);
  buffer_.resize(kBufferSize);
  return true;
}

bool FileOutput::CopyOwnership(unsigned mode, unsigned owner, unsigned group) {
  if (fd_ < 0) return false;
  // A failed change of owner is ignored; fchmod comes after it because a change of owner can clear
  // the set-user-ID and set-group-ID bits.
  [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(owner), static_cast<gid_t>(group));
  if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) return Fail("zapisać", errno);
  return true;
}

bool FileOutput::Flush() {
  std::size_t done = 0;
  while (done < used_) {
    // write may take fewer bytes than asked, so the loop advances by what was taken; on failure
    // the buffered bytes are dropped.
    const ssize_t put = ::write(fd_, buffer_.data() + done, used_ - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      used_ = 0;
      return Fail("zapisać", errno);
    }
    done += static_cast<std::size_t>(put);
  }
  used_ = 0;
  return true;
}

bool FileOutput::Write(std::string_view bytes) {
  if (!error_.empty() || fd_ < 0) return false;
  while (!bytes.empty()) {
    if (used_ == buffer_.size() && !Flush()) return false;
    const std::size_t count = std::min(bytes.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes.data(), count);
    used_ += count;
    bytes.remove_prefix(count);
  }
  return true;
}

bool FileOutput::Finish() {
  if (fd_ < 0) return false;
  bool ok = error_.empty() && Flush();
  // Devices and pipes cannot be synced; that is no failure of the data.
  if (ok && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
    ok = Fail("zapisać", errno);
  }
  // close is checked as well, since it can report a delayed write failure; fd_ is cleared either
  // way so the destructor does not close it again.
  if (::close(fd_) != 0 && ok) ok = Fail("zamknąć", errno);
  fd_ = -1;
  return ok;
}

}  // namespace velmora
