/*
 * Starts FreeCAD from a configured command and polls until the add-on's ProgID answers. It gives
 * up early when the started process has ended. The start settings live in one process-wide value
 * that SetFreeCadStart replaces and FreeCadStart reads. Failures are logged and returned as a
 * translated message.
 */
#include "cadlink/FreeCadStart.h"

#include <signal.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "cadlink/Automation.h"
#include "cadlink/FreeCad.h"
#include "cadlink/FreeCadAddon.h"
#include "cadlink/LinkTexts.h"
#include "common/Log.h"
#include "common/Messages.h"

namespace velmora::cadlink {
namespace {

// How often the add-on's socket is asked while FreeCAD starts.
constexpr int kPollMs = 250;

FreeCadStartSettings& Settings() {
  // A function-local static, so the settings exist before any call, and their command stays empty
  // until SetFreeCadStart is called.
  static FreeCadStartSettings settings;
  return settings;
}

QString NotStarted(const QString& program, const QString& why) {
  const QString message =
      FillPercentS(QString::fromStdString(TranslateMessage("FreeCadNotStarted")), {program, why});
  WriteLog(message.toStdString());
  return message;
}

// A zombie counts as gone: a container's first process may never reap it.
bool Alive(qint64 pid) {
  // Signal 0 only tests that the process exists. The state letter in /proc/<pid>/stat follows ")
  // ", and the last ')' is searched because the command name may itself contain parentheses. An
  // unreadable or short stat counts as alive.
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const qsizetype end = line.lastIndexOf(')');
  return end < 0 || end + 2 >= line.size() || line[end + 2] != 'Z';
}

}  // namespace

QStringList DefaultFreeCadCommand() {
  return {QStringLiteral("freecad"), QStringLiteral("-"), QStringLiteral("-M"), FreeCadAddonSourceFolder()};
}

void SetFreeCadStart(const FreeCadStartSettings& settings) { Settings() = settings; }

const FreeCadStartSettings& FreeCadStart() { return Settings(); }

QString StartFreeCadWithAddon(Automation& automation, const FreeCadStartSettings& settings) {
  if (settings.command.isEmpty()) return NotStarted(QStringLiteral("FreeCAD"), QStringLiteral("no command"));
  const QString program = settings.command.front();
  qint64 pid = 0;
  if (!QProcess::startDetached(program, settings.command.mid(1), {}, &pid))
    return NotStarted(program, QStringLiteral("the program cannot be started"));
  WriteLog("FreeCAD started on demand: " + settings.command.join(u' ').toStdString());
  const QDeadlineTimer deadline(settings.waitMs);
  while (!deadline.hasExpired()) {
    // The sleep comes first, so the first probe runs 250 ms after the start; a 90000 ms wait
    // allows about 360 probes.
    QThread::msleep(kPollMs);
    try {
      // The object is released at once: this is only a probe, and the caller fetches its own.
      automation.Release(automation.GetActiveObject(QLatin1String(kFreeCadProgId)));
      return {};
    } catch (const AutomationError&) {
    }
    // A FreeCAD that handed its files to one already running (single
    // instance), or crashed, is gone: no need to wait longer.
    if (!Alive(pid))
      return NotStarted(program, QStringLiteral("FreeCAD ended without serving Velmora Link (a FreeCAD "
                                                "already running without the add-on keeps it: install the "
                                                "add-on there and restart it)"));
  }
  // The seconds are whole: a waitMs of 90000 reports 90 s, and 1500 reports 1 s.
  return NotStarted(program, QStringLiteral("FreeCAD did not serve Velmora Link within %1 s")
                                 .arg(settings.waitMs / 1000));
}

}  // namespace velmora::cadlink
