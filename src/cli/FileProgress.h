#pragma once
// Progress of a long file run on the error stream: the bytes done of the
// total and the points per second, redrawn in place on one line. Only on a
// terminal, and only once the run has taken a moment; otherwise silent.
#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "common/PointTransform.h"

namespace velmora {

// How often the line is redrawn, and how long a run goes before it appears.
inline constexpr std::chrono::milliseconds kProgressInterval{250};
inline constexpr std::chrono::milliseconds kProgressDelay{500};
// Points between two looks at the clock.
inline constexpr std::uint64_t kPointsPerClockCheck = 1024;

// "12.3 / 45.6 MB, 250000 pkt/s" (the total left out when unknown, i.e. 0).
std::string ProgressText(std::uint64_t bytesDone, std::uint64_t bytesTotal, double pointsPerSecond);

class FileProgress {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  // `enabled` false: nothing is ever written. `now` reads the clock.
  FileProgress(std::ostream& err, bool enabled, std::uint64_t bytesTotal, Now now = Clock::now);
  ~FileProgress();

  // A new file begins; `bytesBefore` are the bytes of the files done before
  // it, `bytesInFile` tells how far the current file has come.
  void StartFile(const std::string& name, std::uint64_t bytesBefore,
                 std::function<std::uint64_t()> bytesInFile);

  // One point handed to the transformation.
  void CountPoint();

  // Clears the line (when one was drawn).
  void Finish();

 private:
  void Draw(Clock::time_point now);

  std::ostream& err_;
  bool enabled_;
  std::uint64_t bytesTotal_;
  Now now_;
  std::uint64_t bytesBefore_ = 0;
  std::function<std::uint64_t()> bytesInFile_;
  std::string name_;
  std::uint64_t points_ = 0;
  Clock::time_point start_;
  Clock::time_point lastDraw_;
  bool drawn_ = false;
};

// The session's point operation with every point counted by a FileProgress.
class CountingTransform : public PointTransform {
 public:
  CountingTransform(PointTransform& inner, FileProgress& progress)
      : inner_(inner), progress_(progress) {}

  ExtentWindow Window() const override { return inner_.Window(); }
  ExtentWindow TargetArea() const override { return inner_.TargetArea(); }
  bool ResultInDegrees() const override { return inner_.ResultInDegrees(); }
  TransformedPoint Transform(double x, double y) override {
    progress_.CountPoint();
    return inner_.Transform(x, y);
  }

 private:
  PointTransform& inner_;
  FileProgress& progress_;
};

}  // namespace velmora
