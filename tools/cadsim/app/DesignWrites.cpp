#include "DesignWrites.h"

#include <algorithm>

#include "CadSession.h"
#include "MbeTransform.h"

namespace cadsim {
namespace {

// Writes follow one another at least this far apart, and at least this many
// times as far apart as the last write took.
constexpr qint64 kShortestIntervalMs = 50;
constexpr qint64 kIntervalPerWriteTime = 4;

}  // namespace

DesignWrites::DesignWrites(CadSession& session) : session_(session), intervalMs_(kShortestIntervalMs) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { WriteNow(); });
}

DesignWrites::~DesignWrites() { Flush(); }

void DesignWrites::Changed() {
  if (timer_.isActive()) return;
  const qint64 since = sinceWrite_.isValid() ? sinceWrite_.elapsed() : intervalMs_;
  if (since >= intervalMs_) {
    WriteNow();
  } else {
    timer_.start(static_cast<int>(intervalMs_ - since));
  }
}

void DesignWrites::Flush() {
  if (!timer_.isActive()) return;
  timer_.stop();
  WriteNow();
}

void DesignWrites::WriteNow() {
  timer_.stop();
  QElapsedTimer took;
  took.start();
  WriteDesignChanges(session_);
  intervalMs_ = std::max(kShortestIntervalMs, kIntervalPerWriteTime * took.elapsed());
  sinceWrite_.start();
}

}  // namespace cadsim
