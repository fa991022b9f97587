/*
 * Throttles design-file writes. Changed writes at once when the last write is at least intervalMs_
 * ago; otherwise it arms a single-shot timer for the rest of the interval, and further changes
 * meanwhile add nothing. Each write sets the interval from its own wall-clock time and adds its
 * thread's processor time to a process-wide counter.
 */
#include "DesignWrites.h"

#include <algorithm>
#include <atomic>
#include <ctime>

#include "CadSession.h"
#include "MbeTransform.h"

namespace cadsim {
namespace {

// Writes follow one another at least this far apart, and at least this many
// times as far apart as the last write took.
constexpr qint64 kShortestIntervalMs = 50;
constexpr qint64 kIntervalPerWriteTime = 4;
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

std::atomic<std::int64_t> writingNanoseconds{0};

std::int64_t ThreadNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<std::int64_t>(t.tv_sec) * kNanosecondsPerSecond + t.tv_nsec;
}

}  // namespace

DesignWrites::DesignWrites(CadSession& session) : session_(session), intervalMs_(kShortestIntervalMs) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { WriteNow(); });
}

DesignWrites::~DesignWrites() { Flush(); }

void DesignWrites::Changed() {
  if (timer_.isActive()) return;
  // Before the first write sinceWrite_ is invalid, so `since` equals the interval and the first
  // change writes at once.
  const qint64 since = sinceWrite_.isValid() ? sinceWrite_.elapsed() : intervalMs_;
  if (since >= intervalMs_) {
    WriteNow();
  } else {
    timer_.start(static_cast<int>(intervalMs_ - since));
  }
}

std::int64_t DesignWrites::WritingNanoseconds() { return writingNanoseconds.load(); }

void DesignWrites::Flush() {
  if (!timer_.isActive()) return;
  timer_.stop();
  WriteNow();
}

void DesignWrites::WriteNow() {
  timer_.stop();
  QElapsedTimer took;
  took.start();
  const std::int64_t cpu = ThreadNanoseconds();
  WriteDesignChanges(session_);
  writingNanoseconds += ThreadNanoseconds() - cpu;
  // Example: a write taking 30 ms sets the interval to 120 ms; one taking 5 ms leaves it at 50 ms.
  intervalMs_ = std::max(kShortestIntervalMs, kIntervalPerWriteTime * took.elapsed());
  sinceWrite_.start();
}

}  // namespace cadsim
