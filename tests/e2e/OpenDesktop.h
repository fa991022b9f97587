#pragma once
// The virtual X display as an end-to-end suite opens it: the X server starts
// afresh when its last client has gone (another suite's desktop, just
// closed), so the connection is tried again for a while.
#include <QDeadlineTimer>
#include <QThread>

#include "SimulatorProcess.h"
#include "cadlink/X11Desktop.h"

namespace velmora::test {

inline constexpr int kXServerResetMs = 5000;

// Owned by the caller; Unavailable() says why when no display answered.
inline cadlink::X11Desktop* OpenDesktop() {
  QDeadlineTimer deadline(kXServerResetMs);
  auto* desktop = new cadlink::X11Desktop;
  while (!desktop->Unavailable().isEmpty() && !deadline.hasExpired()) {
    delete desktop;
    QThread::msleep(kSocketPollMs);
    desktop = new cadlink::X11Desktop;
  }
  return desktop;
}

}  // namespace velmora::test
