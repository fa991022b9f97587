/*
 * Maps the program's special-folder kinds onto environment variables and XDG defaults, and builds
 * paths from HOME when a variable is unset or empty. Program files are located relative to the
 * running program's folder. Every result is returned without a trailing slash. An unknown folder
 * comes back empty.
 */
#include "common/SpecialFolders.h"

#include <cstdlib>
#include <filesystem>

#include "common/ProgramPaths.h"

namespace velmora {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and one set to empty text both give empty, so callers treat the two alike.
  return value ? std::string(value) : std::string();
}

std::string Home() { return Env("HOME"); }

std::string UnderHome(const char* sub) {
  const std::string home = Home();
  return home.empty() ? std::string() : home + "/" + sub;
}

std::string ConfigHome() {
  const std::string config = Env("XDG_CONFIG_HOME");
  return config.empty() ? UnderHome(".config") : config;
}

std::string FirstConfigDir() {
  const std::string dirs = Env("XDG_CONFIG_DIRS");
  // Only the first colon-separated entry counts: "/a:/b" gives "/a", while an empty list or a
  // leading colon falls back to /etc/xdg.
  const std::string first = dirs.substr(0, dirs.find(':'));
  return first.empty() ? std::string("/etc/xdg") : first;
}

// The installation prefix: the parent of the program's folder (/usr for
// /usr/bin/velmora); the program's folder itself when it has no parent.
std::string InstallationPrefix() {
  const std::filesystem::path folder = ProgramFolder();
  if (folder.empty()) return {};
  const auto parent = folder.parent_path();
  return parent.empty() ? folder.string() : parent.string();
}

// A lone "/" is kept, so the root folder is still a path.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string GetSpecialFolder(SpecialFolder folder) {
  std::string path;
  switch (folder) {
    case SpecialFolder::Documents:
      path = Env("XDG_DOCUMENTS_DIR");
      if (path.empty()) path = UnderHome("Documents");
      break;
    case SpecialFolder::ApplicationData:
    // Both application-data kinds give the same folder.
    case SpecialFolder::LocalApplicationData:
      path = ConfigHome();
      break;
    case SpecialFolder::CommonApplicationData:
      path = FirstConfigDir();
      break;
    case SpecialFolder::ProgramFiles:
      path = InstallationPrefix();
      break;
    case SpecialFolder::CommonFiles:
      path = InstallationPrefix();
      // For /usr/bin/app this gives /usr/share.
      if (!path.empty()) path = WithoutTrailingSlash(path) + "/share";
      break;
    case SpecialFolder::Windows:
    case SpecialFolder::System:
      break;  // no counterpart on this platform
  }
  return WithoutTrailingSlash(path);
}

std::string GetTempDir() {
  std::string dir = Env("TMPDIR");
  if (dir.empty()) dir = "/tmp";
  // dir is never empty here, so back() is valid; "/var/tmp" becomes "/var/tmp/".
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace velmora
