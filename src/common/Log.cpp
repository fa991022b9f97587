/*
 * Keeps the optional debug log in one function-local LogState. StartLog decides from the settings
 * whether logging is on and derives the log path. WriteLog appends timestamped lines only while
 * enabled, and StopLog clears the flag. Each entry opens, appends and closes the file, and any
 * error is dropped.
 */
#include "common/Log.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/ProgramPaths.h"
#include "common/Settings.h"

namespace velmora {
namespace {

constexpr const char* kDebugSection = "DEBUG";
constexpr const char* kLogKey = "log";
constexpr const char* kLogExtension = ".log";
constexpr const char* kHeaderSuffix = "  logfile";
constexpr const char* kSeparatorEntry = "*******************";
constexpr const char* kStartEntry = "Uruchomiono program ";
constexpr const char* kTimestampFormat = "%Y-%m-%d %H:%M:%S";
constexpr std::size_t kTimestampBufferSize = 32;

struct LogState {
  bool enabled = false;
  std::string path;
};

LogState& State() {
  static LogState state;
  return state;
}

// Binary append mode writes '\n' unchanged at the end of the file. Opening per line means no
// handle stays open between entries.
void AppendLine(const std::string& line) {
  try {
    std::ofstream out(State().path, std::ios::binary | std::ios::app);
    out << line << '\n';
  } catch (...) {
    // The entry is lost; the caller goes on.
  }
}

}  // namespace

std::string LogTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's std::tm instead of a shared static buffer.
  localtime_r(&now, &local);
  char text[kTimestampBufferSize] = {};
  std::strftime(text, sizeof text, kTimestampFormat, &local);
  return text;
}

void StartLog(const std::string& applicationTitle) {
  try {
    State().enabled = ReadSettingBool(kDebugSection, kLogKey, false);
    std::filesystem::path path = SettingsFilePath();
    path.replace_extension(kLogExtension);
    // The path is stored before the enabled check, so LogFilePath is known even when logging is
    // off.
    State().path = path.string();
    if (!State().enabled) return;
    std::error_code ec;
    // When the existence test fails, ec is set and false is returned, so the header is written as
    // for a new file.
    if (!std::filesystem::exists(path, ec)) AppendLine(applicationTitle + kHeaderSuffix);
    WriteLog(kSeparatorEntry);
    WriteLog(kStartEntry + ProgramFilePath());
  } catch (...) {
    // Any exception during setup leaves logging off rather than failing program start.
    State().enabled = false;
  }
}

void WriteLog(const std::string& text) {
  if (!State().enabled) return;
  try {
    AppendLine(LogTimestamp() + " " + text);
  } catch (...) {
  }
}

bool LogEnabled() { return State().enabled; }
std::string LogFilePath() { return State().path; }
void StopLog() { State().enabled = false; }

}  // namespace velmora
