#include "common/Log.h"

#include <QDateTime>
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

struct LogState {
  bool enabled = false;
  std::string path;
};

LogState& State() {
  static LogState state;
  return state;
}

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
  return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss").toStdString();
}

void StartLog(const std::string& applicationTitle) {
  try {
    State().enabled = ReadSettingBool(kDebugSection, kLogKey, false);
    std::filesystem::path path = SettingsFilePath();
    path.replace_extension(kLogExtension);
    State().path = path.string();
    if (!State().enabled) return;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) AppendLine(applicationTitle + kHeaderSuffix);
    WriteLog(kSeparatorEntry);
    WriteLog(kStartEntry + ProgramFilePath());
  } catch (...) {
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
