/*
 * Creates and checks the per-user exchange folder. ExchangeFolder makes the link folder and then
 * its "exchange" subfolder, each with mode 0700, and hands out the path only when
 * CheckPrivateFolder accepts both. The path helpers call ExchangeFolder on every use, so an empty
 * result always means refusal.
 */
#include "common/ExchangeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/TempFiles.h"

namespace velmora {
namespace {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kGroupOrOthers = 0077;
constexpr char kLinkFolderName[] = "velmora-cad";
constexpr char kExchangeSubfolder[] = "exchange";

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

std::string MakePrivateFolder(const std::string& folder) {
  // An existing folder (EEXIST) is no error here: whoever made it, CheckPrivateFolder then decides
  // whether it may be used.
  if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
    return SystemError("cannot create", folder);
  return CheckPrivateFolder(folder);
}

}  // namespace

std::string LinkFolderPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An empty XDG_RUNTIME_DIR counts as unset, so the path never becomes "/velmora-cad".
  if (runtime != nullptr && *runtime != '\0') return std::string(runtime) + "/" + kLinkFolderName;
  return std::string("/tmp/") + kLinkFolderName + "-" + std::to_string(::getuid());
}

std::string ExchangeFolderPath() { return LinkFolderPath() + "/" + kExchangeSubfolder + "/"; }

std::string CheckPrivateFolder(const std::string& folder) {
  struct stat info {};
  // lstat does not follow a symbolic link, so a link to a directory fails the directory test.
  if (::lstat(folder.c_str(), &info) != 0) return SystemError("cannot inspect", folder);
  if (!S_ISDIR(info.st_mode)) return folder + " is not a directory";
  if (info.st_uid != ::getuid()) return folder + " belongs to another user";
  if ((info.st_mode & kGroupOrOthers) != 0) return folder + " is open to other users";
  return {};
}

std::string ExchangeFolder(std::string* error) {
  std::string problem = MakePrivateFolder(LinkFolderPath());
  std::string folder = ExchangeFolderPath();
  // The exchange folder is checked only after the link folder passed; the trailing separator is
  // cut so mkdir and lstat see the folder itself.
  if (problem.empty()) problem = MakePrivateFolder(folder.substr(0, folder.size() - 1));
  if (error) *error = problem;
  return problem.empty() ? folder : std::string();
}

std::string ExchangeFilePath(const std::string& name) {
  const std::string folder = ExchangeFolder();
  return folder.empty() ? folder : folder + name;
}

std::string MakeExchangeFileName() {
  const std::string folder = ExchangeFolder();
  if (folder.empty()) return folder;
  return folder + std::filesystem::path(MakeTempFileName()).filename().string();
}

}  // namespace velmora
