/*
 * Presents PROJ, set up with two fixed tmerc definitions, as a PointTransform for tests of whole
 * drawings. A test may set refuse to turn chosen points away, and read calls to count how many
 * points the walk asked for, refused ones included.
 */
#pragma once
// 2000/7 -> 1992 through PROJ itself, optionally refusing a region, for tests
// of whole drawings.
#include <functional>

#include "common/PointTransform.h"
#include "systems/ProjTransformer.h"

namespace velmora::test {

class ProjTransform2000To1992 : public PointTransform {
 public:
  // The && chain stops at the first failing step, so ok_ is true only if both definitions were
  // accepted and the operation was prepared; the error text is dropped.
  ProjTransform2000To1992() {
    std::string error;
    ok_ = proj_.SetDefinition(ProjTransformer::kSourceSlot,
                              "+proj=tmerc +lat_0=0 +lon_0=21 +k=0.999923 +x_0=7500000 +y_0=0 "
                              "+ellps=GRS80 +units=m +no_defs",
                              error) &&
          proj_.SetDefinition(ProjTransformer::kTargetSlot,
                              "+proj=tmerc +lat_0=0 +lon_0=19 +k=0.9993 +x_0=500000 "
                              "+y_0=-5300000 +ellps=GRS80 +units=m +no_defs",
                              error) &&
          proj_.PrepareOperation(error);
  }
  bool Ready() const { return ok_; }
  ExtentWindow Window() const override { return {}; }
  bool ResultInDegrees() const override { return false; }
  TransformedPoint Transform(double x, double y) override {
    ++calls;
    // Refused points never reach PROJ and come back default-constructed, just as a failed PROJ
    // call does.
    if (refuse && refuse(x, y)) return {};
    if (!proj_.Transform(x, y)) return {};
    return {x, y, true};
  }
  std::function<bool(double X, double Y)> refuse;  // points it cannot take
  int calls = 0;

 private:
  ProjTransformer proj_;
  bool ok_ = false;
};

}  // namespace velmora::test
