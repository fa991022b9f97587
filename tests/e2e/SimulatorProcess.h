#pragma once
// velmora-cadsim (VELMORA_CADSIM) started for an end-to-end test on the
// virtual X display, killed when the test is done with it.
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "cadlink/SocketFolder.h"

namespace velmora::test {

// The simulator shows its window before it listens; on a loaded machine that
// takes a few seconds.
inline constexpr int kSimulatorStartMs = 15000;
inline constexpr int kSimulatorKillMs = 5000;
inline constexpr int kSocketPollMs = 20;

class SimulatorProcess {
 public:
  SimulatorProcess() = default;
  explicit SimulatorProcess(const QStringList& arguments) { Start(arguments); }
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;
  ~SimulatorProcess() { Kill(); }

  void Start(const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process_.setProcessEnvironment(env);
    process_.start(QStringLiteral(VELMORA_CADSIM), arguments);
  }
  void Kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(kSimulatorKillMs);
  }
  // Waits until the socket is there; false when the simulator ended first.
  bool Serves(cadlink::SocketKind kind, const QString& name) {
    const QString path = cadlink::SocketPath(kind, name);
    QDeadlineTimer deadline(kSimulatorStartMs);
    while (!deadline.hasExpired()) {
      if (QFile::exists(path)) return true;
      if (process_.state() == QProcess::NotRunning) return false;
      QThread::msleep(kSocketPollMs);
    }
    return false;
  }
  qint64 Pid() const { return process_.processId(); }

 private:
  QProcess process_;
};

}  // namespace velmora::test
