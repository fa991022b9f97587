/*
 * Retries an attempt while it reports Busy, pausing between tries, until it gives another answer
 * or the deadline passes.
 */
#include "cadlink/BusyRetry.h"

#include <QDeadlineTimer>
#include <QThread>

namespace velmora::cadlink {

LinkResult RetryWhileBusy(const std::function<LinkResult()>& attempt, int limitMs) {
  QDeadlineTimer deadline(limitMs);
  while (true) {
    LinkResult result = attempt();
    if (result.error != LinkError::Busy || deadline.hasExpired()) return result;
    // The pause is the retry interval, cut down to the time left before the deadline but never
    // under 1 ms.
    QThread::msleep(static_cast<unsigned long>(
        std::min<qint64>(kBusyRetryIntervalMs, std::max<qint64>(1, deadline.remainingTime()))));
  }
}

}  // namespace velmora::cadlink
