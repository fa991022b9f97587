/*
 * Chooses what to start: a path that names an executable file, then a bare name found on PATH, and
 * otherwise xdg-open with the file as its only argument. The process is started detached, so it
 * keeps running after this one ends.
 */
#include "platform/RunProgram.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace velmora {
namespace {

constexpr const char* kOpener = "xdg-open";

bool IsExecutableFile(const std::string& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

// A program named without a folder ("gedit") is looked up on PATH.
QString ProgramToStart(const std::string& file) {
  if (IsExecutableFile(file)) return QString::fromStdString(file);
  // A name containing ':', such as "mailto:...", is not looked up, and a name PATH does not hold
  // comes back empty; both go to the opener.
  if (file.find('/') == std::string::npos && file.find(':') == std::string::npos)
    return QStandardPaths::findExecutable(QString::fromStdString(file));
  return {};
}

// A relative path that starts with "-" would read as an option of the opener.
std::string SafeOpenerArgument(const std::string& file) {
  // For example, "-notes.txt" becomes "./-notes.txt". RunProgram refuses an empty file first, so
  // front() always has a character.
  return file.front() == '-' ? "./" + file : file;
}

}  // namespace

bool RunProgram(const std::string& file, const std::vector<std::string>& arguments,
                const std::string& folder) {
  if (file.empty()) return false;
  QProcess process;
  const QString program = ProgramToStart(file);
  if (!program.isEmpty()) {
    QStringList args;
    for (const auto& a : arguments) args << QString::fromStdString(a);
    process.setProgram(program);
    process.setArguments(args);
  } else {
    process.setProgram(kOpener);
    process.setArguments({QString::fromStdString(SafeOpenerArgument(file))});
  }
  if (!folder.empty()) process.setWorkingDirectory(QString::fromStdString(folder));
  return process.startDetached();
}

}  // namespace velmora
