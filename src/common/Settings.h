#pragma once
// The program's settings file: an INI file named after the program with
// ".ini". A file beside the program wins; otherwise it lives in
// $XDG_CONFIG_HOME/Zelmat/ (created on demand). Every call opens the file,
// reads or writes one value and closes it again. An empty section name means
// "Other". Booleans are stored as 1 and 0.
#include <string>

namespace velmora {

inline constexpr const char* kOtherSection = "Other";
inline constexpr const char* kSettingsFolderName = "Zelmat";

// Where the settings are kept (see above); creates the Zelmat folder when it
// chooses it. Falls back to the program's folder when that folder cannot be made.
std::string SettingsFilePath();

// A missing file or key gives the default; a value longer than 2047
// characters comes back cut to 2047.
bool ReadSettingBool(const std::string& section, const std::string& key, bool defaultValue);
int ReadSettingInt(const std::string& section, const std::string& key, int defaultValue);
std::string ReadSettingString(const std::string& section, const std::string& key,
                              const std::string& defaultValue);

// The outcome of a settings write. A refused write gives ok false and the
// message "Unable to write to <settings file>"; the caller stops the operation
// it is in and shows the message as an error (through UserDialogs).
struct SettingWriteResult {
  bool ok = true;
  std::string message;
  explicit operator bool() const { return ok; }
};

[[nodiscard]] SettingWriteResult WriteSettingBool(const std::string& section,
                                                  const std::string& key, bool value);
[[nodiscard]] SettingWriteResult WriteSettingInt(const std::string& section,
                                                 const std::string& key, int value);
[[nodiscard]] SettingWriteResult WriteSettingString(const std::string& section,
                                                    const std::string& key,
                                                    const std::string& text);

}  // namespace velmora
