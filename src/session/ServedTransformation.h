#pragma once
// The prepared transformation as the point service answers with it, from the
// service's own thread: a frozen copy of the latest preparation (its own PROJ
// objects), swapped whole when the window prepares again. While a drawing run
// holds it, answers keep the preparation the run started with; a preparation
// made meanwhile waits until the run ends.
#include <memory>
#include <mutex>

#include "common/PointTransform.h"

namespace velmora {

class ServedTransformation {
 public:
  struct Answer {
    TransformedPoint point;  // ok false: the point could not be transformed
    bool inDegrees = false;  // the result is latitude and longitude
  };
  // What the service answered while a run held it.
  struct RunCounts {
    int transformed = 0;
    int refused = 0;
  };

  // Another preparation (null: nothing prepared; points are refused).
  void Publish(std::unique_ptr<PointTransform> prepared);

  // One point; safe from any thread. Never throws.
  Answer Transform(double x, double y);

  // Held by a run: until the hold ends, answers come from `frozen` (a copy of
  // the run's preparation of its own) and are counted.
  class RunHold {
   public:
    explicit RunHold(ServedTransformation& served) : served_(served) {}
    ~RunHold();
    RunHold(const RunHold&) = delete;
    RunHold& operator=(const RunHold&) = delete;
    RunCounts Counts() const;

   private:
    ServedTransformation& served_;
  };
  // Null when `frozen` is null (nothing prepared) or a run holds it already.
  std::unique_ptr<RunHold> HoldForRun(std::unique_ptr<PointTransform> frozen);

 private:
  void EndRun();

  mutable std::mutex mutex_;
  std::unique_ptr<PointTransform> current_;
  // While a run holds the service: the preparation made meanwhile, if any.
  bool held_ = false;
  std::unique_ptr<PointTransform> pending_;
  RunCounts counts_;
};

}  // namespace velmora
