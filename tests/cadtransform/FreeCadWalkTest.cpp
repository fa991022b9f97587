// The FreeCAD route's per-element rules against a similarity whose local
// rotation and scale are known everywhere (FreeCAD itself: tests/e2e).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cadtransform/FreeCadWalk.h"

namespace velmora::cadtransform {
namespace {

using cadlink::FreeCadElement;
using Kind = FreeCadElement::Kind;

// Checks TransformFreeCadElement's per-element rules against a hand-made similarity whose turn
// kTurn and scale kScale are the same at every point, so expected angles, scales and radii can be
// written as constants. Similarity implements PointTransform and can refuse points north of a
// threshold, which drives the refused-point and refused-element counts in DrawingTransformReport.
// Element builds a FreeCadElement whose points are flat (easting, northing, height) triples. Each
// test compares the walk's output with Similarity::Transform called on the same point, passed as
// (northing, easting), whose result's y is the easting.
constexpr double kTurn = 0.01;     // radians, counter-clockwise in the drawing
constexpr double kScale = 1.001;
constexpr double kShiftX = 100, kShiftY = -200;
// The walk's angles are in degrees: 0.01 rad × 180/π ≈ 0.573°, the amount every turned angle below
// gains.
constexpr double kTurnDegrees = kTurn * 180 / std::numbers::pi;
// The local rotation is measured over 10 m at millions of metres.
constexpr double kAngleTolerance = 1e-7, kScaleTolerance = 1e-8;

// x' = s R x + t in drawing axes; takes and gives (northing, easting). Refuses
// points north of `refuseNorthOf`.
class Similarity : public PointTransform {
 public:
  ExtentWindow Window() const override { return {}; }
  bool ResultInDegrees() const override { return false; }
  // The result comes back as (northing, easting), the order the walk reads; returning {} is how a
  // refused point is signalled.
  TransformedPoint Transform(double north, double east) override {
    if (north > refuseNorthOf) return {};
    const double x = kScale * (std::cos(kTurn) * east - std::sin(kTurn) * north) + kShiftX;
    const double y = kScale * (std::sin(kTurn) * east + std::cos(kTurn) * north) + kShiftY;
    return {y, x, true};
  }
  // 1e300 lies above any northing used, so by default nothing is refused.
  double refuseNorthOf = 1e300;
};

FreeCadElement Element(Kind kind, std::vector<double> points, double angle = 0) {
  FreeCadElement e;
  e.name = "E";
  e.kind = kind;
  e.points = std::move(points);
  e.angle = angle;
  return e;
}

// The report is shared by both calls, so its counts accumulate from the wire to the line.
TEST(FreeCadWalk, VertexListsMovePointByPointAndRefusedPointsStayCounted) {
  Similarity transform;
  // Between the wire's two northings, 5600000 and 5600060: the first vertex moves and the second
  // is refused.
  transform.refuseNorthOf = 5600050;
  DrawingTransformReport report;
  FreeCadElement wire = Element(Kind::Wire, {7500000, 5600000, 1.5, 7500010, 5600060, 2.5});
  ASSERT_TRUE(TransformFreeCadElement(wire, transform, {}, report));
  const TransformedPoint first = transform.Transform(5600000, 7500000);
  EXPECT_EQ(wire.points[0], first.y);
  EXPECT_EQ(wire.points[1], first.x);
  EXPECT_EQ(wire.points[2], 1.5);  // heights stay
  EXPECT_EQ(wire.points[3], 7500010);  // refused: where it was
  EXPECT_EQ(wire.points[4], 5600060);
  // One refused vertex counts in pointsLeft, but the wire still moved in part, so the call
  // succeeds and no element is left.
  EXPECT_EQ(report.pointsLeft, 1);
  EXPECT_EQ(report.entitiesLeft, 0);

  // Both northings exceed the threshold, so no point moves: the call fails, the points stay as
  // given, and pointsLeft goes from 1 to 3 while entitiesLeft goes to 1.
  FreeCadElement beyond = Element(Kind::Line, {0, 5600100, 0, 1, 5600101, 0});
  EXPECT_FALSE(TransformFreeCadElement(beyond, transform, {}, report));
  EXPECT_EQ(beyond.points, (std::vector<double>{0, 5600100, 0, 1, 5600101, 0}));
  EXPECT_EQ(report.pointsLeft, 3);
  EXPECT_EQ(report.entitiesLeft, 1);
}

TEST(FreeCadWalk, RigidElementsTurnAndScaleAsTheOptionsAllow) {
  const struct {
    const char* what;
    Kind kind;
    double angle;
    bool keepUnrotated, keepSymbolSize;
    double wantAngle, wantScale, wantRadius;
  } cases[] = {
      {"unrotated text kept", Kind::Text, 0, true, true, 0, 1, 0},
      {"unrotated text turned", Kind::Text, 0, false, true, kTurnDegrees, 1, 0},
      {"rotated text turned", Kind::Text, 30, true, true, 30 + kTurnDegrees, 1, 0},
      {"block keeps its size", Kind::Block, 45, true, true, 45 + kTurnDegrees, 1, 0},
      {"block scaled", Kind::Block, 45, true, false, 45 + kTurnDegrees, kScale, 0},
      {"unrotated block kept", Kind::Block, 0, true, true, 0, 1, 0},
      {"circle", Kind::Circle, 0, true, true, kTurnDegrees, 1, 12.5 * kScale},
  };
  for (const auto& c : cases) {
    Similarity transform;
    DrawingTransformOptions options;
    // One flag sets both the text and the symbol option, so each case keeps or turns unrotated
    // elements of either kind.
    options.noRotateUnrotatedText = options.noRotateUnrotatedSymbol = c.keepUnrotated;
    options.noScaleSymbol = c.keepSymbolSize;
    FreeCadElement e = Element(c.kind, {7500050, 5600060, 0}, c.angle);
    // Only the circle gets a radius; every other kind keeps radius 0, which is what wantRadius
    // expects.
    if (c.kind == Kind::Circle) e.radius = 12.5;
    DrawingTransformReport report;
    ASSERT_TRUE(TransformFreeCadElement(e, transform, options, report)) << c.what;
    const TransformedPoint at = transform.Transform(5600060, 7500050);
    EXPECT_NEAR(e.points[0], at.y, 1e-6) << c.what;
    EXPECT_NEAR(e.points[1], at.x, 1e-6) << c.what;
    EXPECT_NEAR(e.angle, c.wantAngle, kAngleTolerance) << c.what;
    EXPECT_NEAR(e.scale, c.wantScale, kScaleTolerance) << c.what;
    EXPECT_NEAR(e.radius, c.wantRadius, kScaleTolerance) << c.what;
  }
}

// The arc's radius gains kScale, and its start, end and rotation angles each gain kTurnDegrees;
// the point list keeps its three triples.
TEST(FreeCadWalk, AnArcTurnsItsAnglesAndKeepsItsCentreOnly) {
  Similarity transform;
  FreeCadElement arc =
      Element(Kind::Arc, {7500070, 5600070, 0, 7500074, 5600073, 0, 7500067, 5600074, 0}, 10);
  arc.radius = 5;
  arc.startAngle = 40;
  arc.endAngle = 130;
  DrawingTransformReport report;
  ASSERT_TRUE(TransformFreeCadElement(arc, transform, {}, report));
  EXPECT_EQ(arc.points.size(), 3u);
  EXPECT_NEAR(arc.radius, 5 * kScale, kScaleTolerance);
  EXPECT_NEAR(arc.startAngle, 40 + kTurnDegrees, kAngleTolerance);
  EXPECT_NEAR(arc.endAngle, 130 + kTurnDegrees, kAngleTolerance);
  EXPECT_NEAR(arc.angle, 10 + kTurnDegrees, kAngleTolerance);

  // With a threshold of 0, the northing 2 is refused, so the arc is left unchanged and unscaled,
  // and entitiesLeft goes from 0 to 1 on the reused report.
  transform.refuseNorthOf = 0;  // nothing can be taken: the arc stays whole
  FreeCadElement kept = Element(Kind::Arc, {1, 2, 0}, 10);
  kept.radius = 5;
  EXPECT_FALSE(TransformFreeCadElement(kept, transform, {}, report));
  EXPECT_EQ(kept.points, (std::vector<double>{1, 2, 0}));
  EXPECT_EQ(kept.radius, 5);
  EXPECT_EQ(report.entitiesLeft, 1);
}

}  // namespace
}  // namespace velmora::cadtransform
