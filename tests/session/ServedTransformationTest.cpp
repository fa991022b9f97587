// The preparation the point service answers with: a run holds its own frozen
// copy while the window prepares again; refused points carry the failure flag.
#include "session/ServedTransformation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velmora {
namespace {

// Adds `shift` to both coordinates; refuses points with X below 0 and throws at X = 13.
class Shift : public PointTransform {
 public:
  explicit Shift(double shift, bool degrees = false) : shift_(shift), degrees_(degrees) {}
  ExtentWindow Window() const override { return {}; }
  bool ResultInDegrees() const override { return degrees_; }
  TransformedPoint Transform(double x, double y) override {
    if (x == 13) throw std::runtime_error("arithmetic fault");
    if (x < 0) return {123, 456, false};
    return {x + shift_, y + shift_, true};
  }

 private:
  double shift_;
  bool degrees_;
};

std::unique_ptr<PointTransform> Shifted(double shift, bool degrees = false) {
  return std::make_unique<Shift>(shift, degrees);
}

TEST(ServedTransformation, AnswersWithTheLatestPreparation) {
  ServedTransformation served;
  EXPECT_FALSE(served.Transform(1, 2).point.ok);  // nothing prepared yet
  served.Publish(Shifted(10));
  EXPECT_EQ(served.Transform(1, 2).point.x, 11);
  served.Publish(Shifted(100, true));
  const ServedTransformation::Answer answer = served.Transform(1, 2);
  EXPECT_EQ(answer.point.y, 102);
  EXPECT_TRUE(answer.inDegrees);
  served.Publish(nullptr);  // a preparation that failed
  EXPECT_FALSE(served.Transform(1, 2).point.ok);
}

TEST(ServedTransformation, ARefusedPointCarriesTheFailureFlagAndNoCoordinates) {
  ServedTransformation served;
  served.Publish(Shifted(10));
  for (double x : {-1.0, 13.0}) {
    const ServedTransformation::Answer answer = served.Transform(x, 5);
    EXPECT_FALSE(answer.point.ok) << x;
    EXPECT_EQ(answer.point.x, 0) << x;
    EXPECT_EQ(answer.point.y, 0) << x;
  }
}

TEST(ServedTransformation, ARunKeepsItsPreparationUntilItEnds) {
  ServedTransformation served;
  served.Publish(Shifted(10));
  {
    const auto hold = served.HoldForRun(Shifted(20));
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(served.HoldForRun(Shifted(30)), nullptr);  // one run at a time
    EXPECT_EQ(served.Transform(1, 2).point.x, 21);
    served.Publish(Shifted(40));  // the window prepares again during the run
    EXPECT_EQ(served.Transform(1, 2).point.x, 21);
    served.Transform(-1, 0);
    EXPECT_EQ(hold->Counts().transformed, 2);
    EXPECT_EQ(hold->Counts().refused, 1);
  }
  EXPECT_EQ(served.Transform(1, 2).point.x, 41);  // the preparation made meanwhile
  {
    const auto hold = served.HoldForRun(Shifted(50));
    EXPECT_EQ(hold->Counts().transformed, 0);  // every run counts afresh
  }
  EXPECT_EQ(served.Transform(1, 2).point.x, 41);  // nothing prepared meanwhile: as before
  EXPECT_EQ(served.HoldForRun(nullptr), nullptr);
}

TEST(ServedTransformation, AnswersFromAnotherThreadWhilePreparationsComeAndGo) {
  ServedTransformation served;
  served.Publish(Shifted(1));
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::thread service([&] {
    while (!stop) {
      const TransformedPoint p = served.Transform(1, 1).point;
      // Every answer comes whole from one preparation.
      if (!p.ok || p.x != p.y) ++wrong;
    }
  });
  for (int i = 0; i < 2000; ++i) served.Publish(Shifted(i));
  stop = true;
  service.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace velmora
