// A raster attachment's georeference through a point transformation: its
// origin corner, width, height and rotation follow the four corners.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "drawing/RasterGeoreference.h"
#include "files/FakeTransforms.h"

namespace velmora {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(RasterGeoreference, CornersTurnScaleAndShiftTheRaster) {
  struct Case {
    double rotation, offX, offY;
    double x, y, width, height, rotationAfter;
  } const cases[] = {
      // CAD (x, y) -> (2y, -2x): a quarter turn clockwise, doubled
      {0, 0, 0, 40, -20, 8, 4, -kPi / 2},
      {0, 100, 200, 140, 180, 8, 4, -kPi / 2},  // the global-origin shift moves, never turns
      {kPi / 6, 0, 0, 40, -20, 8, 4, kPi / 6 - kPi / 2},
  };
  test::QuarterTurnTransform quarter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation + c.offX);
    RasterGeoreference raster;
    raster.origin = {10, 20, 1.5};
    raster.width = 4, raster.height = 2, raster.rotation = c.rotation;
    const auto moved = TransformRasterGeoreference(raster, quarter, c.offX, c.offY);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->origin.x, c.x, 1e-9);
    EXPECT_NEAR(moved->origin.y, c.y, 1e-9);
    EXPECT_EQ(moved->origin.z, 1.5);
    EXPECT_NEAR(moved->width, c.width, 1e-9);
    EXPECT_NEAR(moved->height, c.height, 1e-9);
    EXPECT_NEAR(moved->rotation, c.rotationAfter, 1e-12);
  }
}

TEST(RasterGeoreference, ACornerTheTransformationRefusesLeavesTheRaster) {
  test::ShiftTransform shift;
  shift.failWhen = [](double X, double) { return X > 25; };  // the corners across the raster
  RasterGeoreference raster;
  raster.origin = {10, 20, 0};
  raster.width = 4, raster.height = 10;
  EXPECT_FALSE(TransformRasterGeoreference(raster, shift));
  raster.height = 2;
  const auto moved = TransformRasterGeoreference(raster, shift);
  ASSERT_TRUE(moved);
  EXPECT_NEAR(moved->origin.x, 10 - 200, 1e-9);  // (X, Y) + (100, -200): x east gets Y's shift
  EXPECT_NEAR(moved->origin.y, 20 + 100, 1e-9);
  EXPECT_NEAR(moved->rotation, 0, 1e-12);
}

}  // namespace
}  // namespace velmora
