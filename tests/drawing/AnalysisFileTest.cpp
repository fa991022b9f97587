// The transformation file of the MicroStation macro route, from an analysis
// file: each line as read, transformed points, the rotation and scale at a
// reference point, the global-origin shift and points the transformation
// cannot take.
#include <gtest/gtest.h>

#include "drawing/AnalysisFile.h"
#include "files/FakeTransforms.h"

namespace velmora {
namespace {

const std::vector<std::string> kAnalysis{
    "  100.5   200  0 ",  // the global origin
    "10  20 3",           // a cell's origin, then its angle
    "0.25",
    "1 2 0", "3 4 0", "5 6 0"};  // a line string

TEST(AnalysisFile, PointsAnglesAndTheGlobalOrigin) {
  test::QuarterTurnTransform quarter;  // CAD (x, y) -> (2y, -2x): turned by -90°, doubled
  DrawingTransformOptions options;
  const TransformationFile plain = TransformAnalysis(kAnalysis, quarter, options);
  EXPECT_EQ(plain.lines, (std::vector<std::string>{"10 20 3", "40.000000 -20.000000 3.000000", "0.25",
                                                  "-1.57079633", "2.00000000", "1 2 0",
                                                  "4.000000 -2.000000 0.000000", "3 4 0",
                                                  "8.000000 -6.000000 0.000000", "5 6 0",
                                                  "12.000000 -10.000000 0.000000"}));
  EXPECT_EQ(plain.points, 4);
  EXPECT_EQ(plain.pointsLeft, 0);

  options.setGlobalOrigin = true;  // page values 0, 0: shifted by the first line
  const TransformationFile shifted = TransformAnalysis(kAnalysis, quarter, options);
  EXPECT_EQ(shifted.lines[1], "140.500000 180.000000 3.000000");
  EXPECT_EQ(shifted.lines[3], "-1.57079633");  // a shift turns nothing
  options.globalOriginX = 100.5, options.globalOriginY = 200;
  EXPECT_EQ(TransformAnalysis(kAnalysis, quarter, options).lines, plain.lines);
}

TEST(AnalysisFile, APointTheTransformationCannotTakeIsWrittenBackAsRead) {
  test::ShiftTransform shift;  // X' = X + 100, Y' = Y - 200
  shift.failWhen = [](double x, double) { return x == 20; };
  const TransformationFile file = TransformAnalysis(kAnalysis, shift, {});
  EXPECT_EQ(file.lines[1], "10.000000 20.000000 3.000000");  // never 0, 0
  EXPECT_EQ(file.lines[3], "0.00000000");                    // not turned
  EXPECT_EQ(file.lines[4], "1.00000000");                    // nor scaled
  EXPECT_EQ(file.lines[6], "-199.000000 102.000000 0.000000");
  EXPECT_EQ(file.pointsLeft, 1);
  EXPECT_TRUE(TransformAnalysis({}, shift, {}).lines.empty());
}

}  // namespace
}  // namespace velmora
