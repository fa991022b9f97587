#include "common/TempFiles.h"

#include <filesystem>
#include <random>
#include <set>
#include <system_error>

#include "common/IniFile.h"
#include "common/Log.h"
#include "common/SpecialFolders.h"

namespace velmora {
namespace {

constexpr int kLargestRandomPart = 9998;
constexpr std::string_view kDroppedFromTimestamp = " -:/\\.";

int& Counter() {
  static int counter = 0;
  return counter;
}

int RandomPart() {
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, kLargestRandomPart)(engine);
}

}  // namespace

std::string MakeTempFileName() {
  static std::set<std::string> handedOut;
  // Past this many tries every random part of the current second may be taken:
  // a running suffix then keeps the name new, so the search always ends.
  constexpr unsigned kTriesBeforeSuffix = 100;
  for (unsigned attempt = 0;; ++attempt) {
    std::string name = GetTempDir();
    for (char c : LogTimestamp())
      if (kDroppedFromTimestamp.find(c) == std::string_view::npos) name += c;
    name += std::to_string(RandomPart());
    if (attempt >= kTriesBeforeSuffix) name += "_" + std::to_string(attempt);
    if (handedOut.insert(name).second) return name;
  }
}

SettingWriteResult RegisterTempFile(const std::string& path, TempFileKind kind) {
  const char* section = kind == TempFileKind::New ? kNewTmpFilesSection : kOldTmpFilesSection;
  return WriteSettingString(section, std::to_string(++Counter()), path);
}

void PurgeTempFiles(const std::string& section) {
  namespace fs = std::filesystem;
  try {
    IniFile settings(SettingsFilePath());
    IniDocument doc = settings.Load();
    bool changed = false;
    for (const auto& [key, path] : doc.Entries(section)) {
      std::error_code ec;
      if (!path.empty() && !fs::is_directory(path, ec)) fs::remove(path, ec);
      if (path.empty() || !fs::exists(fs::symlink_status(path, ec))) {
        doc.Remove(section, key);
        changed = true;
      }
    }
    if (changed) settings.Save(doc);
  } catch (...) {
    // A purge that fails is tried again at the next start.
  }
}

void ResetTempFileCounter() { Counter() = 0; }

}  // namespace velmora
