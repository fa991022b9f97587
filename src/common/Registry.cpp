/*
 * Maps registry-style key paths and value names onto the sections and keys of two INI files, one
 * per root, kept under the user's and the machine's configuration folders. Key paths are
 * normalized, so spellings with slashes or extra backslashes name the same section. Reads search
 * the user file and then the machine file. Writes go only to the file of the root asked for. A
 * replaceable program-wide instance serves the free functions.
 */
#include "common/Registry.h"

#include <filesystem>
#include <system_error>

#include "common/IniFile.h"
#include "common/Settings.h"
#include "common/SpecialFolders.h"

namespace velmora {
namespace {

constexpr const char* kRegistryFileName = "registry.ini";
constexpr const char* kUnnamedValue = "@";

std::string ValueKey(const std::string& valueName) {
  return valueName.empty() ? std::string(kUnnamedValue) : valueName;
}

std::shared_ptr<Registry>& Current() {
  static std::shared_ptr<Registry> registry = std::make_shared<IniRegistry>();
  return registry;
}

}  // namespace

std::string NormalizeRegistryKeyPath(const std::string& keyPath) {
  std::string path;
  for (char c : keyPath) {
    if (c == '/') c = '\\';
    // Turns "a//b" into "a\b" and drops a leading separator; with the trailing trim below, "\A\B\"
    // gives "A\B".
    if (c == '\\' && (path.empty() || path.back() == '\\')) continue;  // doubled or leading
    path += c;
  }
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

std::string IniRegistry::FilePath(RegistryRoot root) {
  const std::string base = GetSpecialFolder(root == RegistryRoot::CurrentUser
                                                ? SpecialFolder::LocalApplicationData
                                                : SpecialFolder::CommonApplicationData);
  // With no known folder (no HOME and no XDG_CONFIG_HOME) the path is empty, and both callers
  // treat that as "no file".
  if (base.empty()) return {};
  return base + "/" + kSettingsFolderName + "/" + kRegistryFileName;
}

std::string IniRegistry::ReadString(RegistryRoot root, const std::string& keyPath,
                                    const std::string& valueName) {
  const std::string section = NormalizeRegistryKeyPath(keyPath);
  if (section.empty()) return {};
  // The user's value wins; the machine file holds the defaults of every user.
  (void)root;
  // The root argument plays no part in reading: both files are searched in this order, whatever
  // root is asked for.
  for (RegistryRoot r : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
    const std::string path = FilePath(r);
    if (path.empty()) continue;
    // Each lookup loads the whole file again. An entry that exists but is empty still counts as
    // found and ends the search.
    const auto value = IniFile(path).Load().Find(section, ValueKey(valueName));
    if (value) return *value;
  }
  return {};
}

bool IniRegistry::WriteString(RegistryRoot root, const std::string& keyPath,
                              const std::string& valueName, const std::string& text) {
  const std::string section = NormalizeRegistryKeyPath(keyPath);
  const std::string path = FilePath(root);
  if (section.empty() || path.empty()) return false;
  std::error_code ec;
  // Any error from creating the folder is ignored here; the write that follows gives the result.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return IniFile(path).WriteString(section, ValueKey(valueName), text);
}

Registry& ProgramRegistry() { return *Current(); }

void SetProgramRegistry(std::shared_ptr<Registry> registry) {
  // A null argument installs a fresh IniRegistry, so ProgramRegistry always has an object to
  // return.
  Current() = registry ? std::move(registry) : std::make_shared<IniRegistry>();
}

std::string ReadRegistryString(RegistryRoot root, const std::string& keyPath,
                               const std::string& valueName) {
  return ProgramRegistry().ReadString(root, keyPath, valueName);
}

bool WriteRegistryString(RegistryRoot root, const std::string& keyPath,
                         const std::string& valueName, const std::string& text) {
  return ProgramRegistry().WriteString(root, keyPath, valueName, text);
}

}  // namespace velmora
