// The progress line of long file runs: its text, when it appears, and that it
// is cleared again.
#include "cli/FileProgress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velmora {
namespace {

using Clock = FileProgress::Clock;

TEST(FileProgress, TextShowsBytesDoneOfTotalAndPointsPerSecond) {
  // Bytes are shown in decimal megabytes with one decimal, so 12,345,678 gives 12.3, and the rate
  // is rounded to a whole number, so 250000.4 gives 250000.
  EXPECT_EQ(ProgressText(12'345'678, 45'600'000, 250000.4), "12.3 / 45.6 MB, 250000 pkt/s");
  EXPECT_EQ(ProgressText(1'500'000, 0, 99.5), "1.5 MB, 100 pkt/s");  // total unknown
  // A done count past the total is shown as the total: 9,000,000 of 8,000,000 reads 8.0 / 8.0.
  EXPECT_EQ(ProgressText(9'000'000, 8'000'000, 0), "8.0 / 8.0 MB, 0 pkt/s");
}

TEST(FileProgress, DrawnOnlyWhenEnabledAndAfterTheDelay) {
  Clock::time_point now{};
  const auto clock = [&now] { return now; };
  for (const bool enabled : {false, true}) {
    std::ostringstream err;
    {
      // The clock is injected, so the test moves time by hand instead of sleeping.
      FileProgress progress(err, enabled, 2'000'000, clock);
      progress.StartFile("survey.txt", 500'000, [] { return std::uint64_t{500'000}; });
      for (std::uint64_t i = 0; i < kPointsPerClockCheck; ++i) progress.CountPoint();
      EXPECT_EQ(err.str(), "") << "a short run stays silent";

      now += std::chrono::seconds(1);
      for (std::uint64_t i = 0; i < kPointsPerClockCheck; ++i) progress.CountPoint();
      if (enabled) {
        // The \r and the ANSI erase-to-end-of-line sequence redraw the line in place.
        EXPECT_EQ(err.str(), "\r\x1b[Ksurvey.txt: 1.0 / 2.0 MB, 2048 pkt/s");
      } else {
        EXPECT_EQ(err.str(), "");
      }
    }
    EXPECT_EQ(err.str().ends_with("\r\x1b[K"), enabled) << "the line is cleared at the end";
  }
}

}  // namespace
}  // namespace velmora
