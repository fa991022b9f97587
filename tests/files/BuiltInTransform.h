#pragma once
// A PointTransform over the built-in systems, for tests that need a real
// projection change (2000/7 -> 1992 and back).
#include <cmath>
#include <string>

#include "common/PointTransform.h"
#include "systems/BuiltInSystems.h"

namespace velmora::test {

// Catalogue extents of the two systems (Xmin, Ymin, Xmax, Ymax).
inline constexpr ExtentWindow kWindow2000Zone7{5418000, 7382000, 6097000, 7618000};
inline constexpr ExtentWindow kWindow1992{114000, 136000, 805000, 885000};

class BuiltInTransform : public PointTransform {
 public:
  BuiltInTransform(const std::string& source, const std::string& target, ExtentWindow window)
      : window_(window) {
    loaded_ = LoadBuiltInSystem(source, false, source_) && LoadBuiltInSystem(target, false, target_);
  }
  bool Loaded() const { return loaded_; }
  ExtentWindow Window() const override { return window_; }
  bool ResultInDegrees() const override { return false; }
  TransformedPoint Transform(double x, double y) override {
    BuiltInChain(source_, target_, x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) return {};
    return {x, y, true};
  }

 private:
  BuiltInParameters source_, target_;
  ExtentWindow window_;
  bool loaded_ = false;
};

}  // namespace velmora::test
