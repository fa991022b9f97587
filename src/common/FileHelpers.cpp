#include "common/FileHelpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace velmora {

namespace fs = std::filesystem;

bool CopyFileTo(const std::string& source, const std::string& target) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return false;
  if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) return !ec;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  return !ec && fs::exists(target, ec);
}

namespace {

// Writes the whole text and flushes it to the disk, so the rename that follows
// can never put an empty or partial file in place of the user's after a crash
// or a power loss.
bool WriteAndSync(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const char* data = text.data();
  std::size_t left = text.size();
  bool ok = true;
  while (ok && left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ok = false;
      break;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // File systems that cannot sync (EINVAL, EROFS) have nothing more to flush.
  if (ok && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) ok = false;
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

bool WriteTextFile(const std::string& text, const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  // A symbolic link stays a link: the file it points to gets the new content.
  fs::path target = path;
  if (fs::is_symlink(target, ec)) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  if (fs::is_directory(target, ec)) return false;
  const bool replacing = fs::exists(target, ec);
  // A file that may not be written is refused, as writing it in place would be.
  if (replacing && ::access(target.c_str(), W_OK) != 0) return false;
  const std::string companion = target.string() + ".~" + std::to_string(::getpid());
  if (!WriteAndSync(companion, text)) {
    fs::remove(companion, ec);
    return false;
  }
  // The new content keeps the access rights of the file it replaces.
  if (replacing) fs::permissions(companion, fs::status(target, ec).permissions(), ec);
  fs::rename(companion, target, ec);
  if (ec) {
    fs::remove(companion, ec);
    return false;
  }
  return true;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace velmora
