#pragma once
// Point transformations with results a reader can check by hand.
#include <cmath>
#include <functional>

#include "common/PointTransform.h"

namespace velmora::test {

// The window of the 2000/7 zone used throughout the file tests.
inline constexpr ExtentWindow kZone7Window{5000000, 7000000, 6500000, 8000000};

// X' = X + 100, Y' = Y - 200.
class ShiftTransform : public PointTransform {
 public:
  explicit ShiftTransform(ExtentWindow window = kZone7Window, bool degrees = false)
      : window_(window), degrees_(degrees) {}
  ExtentWindow Window() const override { return window_; }
  ExtentWindow TargetArea() const override { return targetArea; }
  bool ResultInDegrees() const override { return degrees_; }
  TransformedPoint Transform(double x, double y) override {
    ++calls;
    if (failWhen && failWhen(x, y)) return {};
    return {x + 100, y - 200, true};
  }
  int calls = 0;
  std::function<bool(double, double)> failWhen;  // points the transformation cannot handle
  ExtentWindow targetArea;                         // empty: every result is kept

 private:
  ExtentWindow window_;
  bool degrees_;
};

// Turns the plane by 90° and doubles it: X' = -2Y, Y' = 2X. North becomes east:
// the local rotation is 90° and the local scale 2 everywhere.
class QuarterTurnTransform : public PointTransform {
 public:
  ExtentWindow Window() const override { return kZone7Window; }
  bool ResultInDegrees() const override { return false; }
  TransformedPoint Transform(double x, double y) override { return {-2 * y, 2 * x, true}; }
};

}  // namespace velmora::test
