/*
 * Locates the settings INI file and reads or writes one typed value at a time, each call opening a
 * fresh IniFile at a path that is worked out again. All writes pass through Write. Write turns a
 * refused write into a result whose message carries the file's path for the caller's error
 * message.
 */
#include "common/Settings.h"

#include <filesystem>
#include <system_error>

#include "common/IniFile.h"
#include "common/ProgramPaths.h"
#include "common/SpecialFolders.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSettingsExtension = ".ini";
constexpr const char* kWriteErrorPrefix = "Unable to write to ";

std::string SectionOrOther(const std::string& section) {
  return section.empty() ? std::string(kOtherSection) : section;
}

SettingWriteResult Write(const std::string& section, const std::string& key,
                         const std::string& value) {
  const std::string path = SettingsFilePath();
  IniFile file(path);
  if (file.WriteString(SectionOrOther(section), key, value)) return {};
  return {false, kWriteErrorPrefix + path};
}

}  // namespace

std::string SettingsFilePath() {
  const fs::path program = ProgramFilePath();
  fs::path besideProgram = program;
  // For /opt/x/app.bin this first tries /opt/x/app.ini.
  besideProgram.replace_extension(kSettingsExtension);
  std::error_code ec;
  // Only a regular file counts. A folder with that name, or a failed status check, falls through
  // to the config folder.
  if (fs::is_regular_file(besideProgram, ec)) return besideProgram.string();

  // The name comes from the stem, so the fallback file is app.ini whatever the program's extension
  // is.
  const std::string fileName = ProgramBaseName() + kSettingsExtension;
  const std::string localData = GetSpecialFolder(SpecialFolder::LocalApplicationData);
  fs::path folder = ProgramFolder();
  // folder stays the program's folder unless the settings folder exists after the attempt to
  // create it. A folder that already exists counts even when create_directories reports an error.
  if (!localData.empty()) {
    const fs::path zelmat = fs::path(localData) / kSettingsFolderName;
    fs::create_directories(zelmat, ec);
    if (fs::is_directory(zelmat, ec)) folder = zelmat;
  }
  return (folder / fileName).string();
}

bool ReadSettingBool(const std::string& section, const std::string& key, bool defaultValue) {
  return IniFile(SettingsFilePath()).ReadBool(SectionOrOther(section), key, defaultValue);
}

int ReadSettingInt(const std::string& section, const std::string& key, int defaultValue) {
  return IniFile(SettingsFilePath()).ReadInteger(SectionOrOther(section), key, defaultValue);
}

std::string ReadSettingString(const std::string& section, const std::string& key,
                              const std::string& defaultValue) {
  return IniFile(SettingsFilePath()).ReadString(SectionOrOther(section), key, defaultValue);
}

SettingWriteResult WriteSettingBool(const std::string& section, const std::string& key,
                                    bool value) {
  return Write(section, key, value ? "1" : "0");
}

SettingWriteResult WriteSettingInt(const std::string& section, const std::string& key,
                                   int value) {
  return Write(section, key, std::to_string(value));
}

SettingWriteResult WriteSettingString(const std::string& section, const std::string& key,
                                      const std::string& text) {
  return Write(section, key, text);
}

}  // namespace velmora
