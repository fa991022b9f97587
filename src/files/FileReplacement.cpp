#include "files/FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/DxfFile.h"
#include "files/FileStreams.h"
#include "files/SystemErrorText.h"
#include "files/TextFile.h"

namespace velmora {
namespace {

constexpr unsigned kPermissionBits = 07777;
constexpr const char* kBackupExtension = ".bak";
constexpr const char* kPartialBackupExtension = ".part";
constexpr const char* kBackupFailedMessage = "Nie udało się utworzyć kopii zapasowej ";

// Makes the rename itself durable; a folder that cannot be synced is no failure.
void SyncFolder(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::filesystem::path CompanionPath(const std::filesystem::path& path, int attempt) {
  std::filesystem::path companion = path;
  companion += attempt == 0 ? std::string("_new.txt") : "_new-" + std::to_string(attempt) + ".txt";
  return companion;
}

FileTransformResult TransformFileInPlace(const std::filesystem::path& path, PointTransform& transform,
                                         const FileRunControl& control) {
  return TransformFileInto(path, path, transform, control);
}

FileTransformResult TransformFileInto(const std::filesystem::path& source, const std::filesystem::path& target,
                                      PointTransform& transform, const FileRunControl& control) {
  FileTransformResult result;
  // A listed link stays a link: the file it points to is the one replaced.
  std::filesystem::path path = target;
  std::error_code ignored;
  if (std::filesystem::is_symlink(target, ignored)) {
    std::error_code failed;
    std::filesystem::path real = std::filesystem::canonical(target, failed);
    if (!failed) path = std::move(real);
  }
  FileSource input;
  if (!input.Open(source)) {
    result.error = input.Error();
    return result;
  }
  struct stat original {};
  if (::stat(path.c_str(), &original) != 0 && ::stat(source.c_str(), &original) != 0) {
    result.error = FileErrorText("odczytać", source, errno);
    return result;
  }
  // A file the user may not write is not replaced behind its back (the folder
  // would allow the rename).
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
    result.error = FileErrorText("zastąpić", path, errno);
    return result;
  }
  // The companion is always a new file: a file already under its name (the
  // user's own, the source itself, a hard link to the listed file, a link) is
  // never written into; the next name is tried instead.
  std::filesystem::path companion;
  FileOutput output;
  for (int attempt = 0;; ++attempt) {
    companion = CompanionPath(path, attempt);
    if (output.Open(companion, original.st_mode & kPermissionBits, true, true)) break;
    if (output.ErrorNumber() != EEXIST || attempt + 1 == kCompanionAttempts) {
      result.error = output.Error();
      return result;
    }
  }
  output.CopyOwnership(original.st_mode & kPermissionBits, original.st_uid, original.st_gid);

  LineReader reader(input);
  result = IsDxfFile(source) ? TransformDxfStream(reader, output, transform, control)
                           : TransformTextStream(reader, output, transform, control);
  const bool finished = output.Finish();
  if (result.ok && !finished) result.ok = false;
  if (!result.ok && !output.Error().empty()) result.error = output.Error();
  if (result.ok && std::rename(companion.c_str(), path.c_str()) != 0) {
    result.ok = false;
    result.error = FileErrorText("zastąpić", path, errno);
  }
  if (!result.ok) {
    ::unlink(companion.c_str());
    return result;
  }
  SyncFolder(path);
  return result;
}

bool MakeBackupCopy(const std::filesystem::path& path, std::string& error) {
  namespace fs = std::filesystem;
  fs::path backup = path;
  backup += kBackupExtension;
  fs::path partial = backup;
  partial += kPartialBackupExtension;
  std::error_code ec;
  if (fs::copy_file(path, partial, fs::copy_options::overwrite_existing, ec)) {
    fs::rename(partial, backup, ec);
    if (!ec) return true;
  }
  std::error_code ignored;
  fs::remove(partial, ignored);
  error = std::string(kBackupFailedMessage) + backup.string() + (ec ? ": " + SystemErrorText(ec.value()) : "");
  return false;
}

}  // namespace velmora
