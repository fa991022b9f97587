/*
 * Serves one transformation under a mutex. Publish replaces current_, or pending_ while a run
 * holds the service. HoldForRun puts the frozen copy in current_ and parks the old one in
 * pending_. EndRun, called by RunHold's destructor, brings pending_ back.
 */
#include "session/ServedTransformation.h"

namespace velmora {

void ServedTransformation::Publish(std::unique_ptr<PointTransform> prepared) {
  // Declared before the lock guard, so the replaced transformation is destroyed after the mutex is
  // released.
  std::unique_ptr<PointTransform> dropped;  // destroyed outside the lock
  const std::lock_guard lock(mutex_);
  if (held_) {
    dropped = std::move(pending_);
    pending_ = std::move(prepared);
    return;
  }
  dropped = std::move(current_);
  current_ = std::move(prepared);
}

ServedTransformation::Answer ServedTransformation::Transform(double x, double y) {
  const std::lock_guard lock(mutex_);
  Answer answer;
  if (current_) {
    try {
      answer.point = current_->Transform(x, y);
      answer.inDegrees = current_->ResultInDegrees();
    } catch (...) {
      answer.point = {};
    }
  }
  // Any non-ok answer is reset to the default point.
  if (!answer.point.ok) answer.point = {};
  // Counting happens only while a run holds the service.
  if (held_) ++(answer.point.ok ? counts_.transformed : counts_.refused);
  return answer;
}

std::unique_ptr<ServedTransformation::RunHold> ServedTransformation::HoldForRun(
    std::unique_ptr<PointTransform> frozen) {
  if (!frozen) return nullptr;
  std::unique_ptr<PointTransform> before;
  {
    const std::lock_guard lock(mutex_);
    // A second hold during a run gets null and changes nothing.
    if (held_) return nullptr;
    held_ = true;
    counts_ = {};
    // What was served before the run comes back after it, unless the window
    // prepares again meanwhile.
    pending_ = std::move(current_);
    current_ = std::move(frozen);
  }
  return std::make_unique<RunHold>(*this);
}

void ServedTransformation::EndRun() {
  std::unique_ptr<PointTransform> dropped;
  const std::lock_guard lock(mutex_);
  // The run's frozen copy is dropped and pending_ becomes current again; a null pending_ leaves
  // nothing served.
  dropped = std::move(current_);
  current_ = std::move(pending_);
  held_ = false;
}

ServedTransformation::RunHold::~RunHold() { served_.EndRun(); }

ServedTransformation::RunCounts ServedTransformation::RunHold::Counts() const {
  const std::lock_guard lock(served_.mutex_);
  return served_.counts_;
}

}  // namespace velmora
