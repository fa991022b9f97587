// The numeric core of the drawing transformation: the local rotation and
// scale at a point, the box fit of a rigid body and the per-entity rules,
// against PROJ and the program's own 2000/7 -> 1992 transformation.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/EntityRules.h"
#include "drawing/LocalSimilarity.h"
#include "files/BuiltInTransform.h"
#include "files/FakeTransforms.h"
#include "systems/ProjTransformer.h"

namespace velmora {
namespace {

// The PROJ definitions use metres, so this is one millimetre.
constexpr double kMillimetre = 0.001;

// 2000/7 -> 1992 through PROJ itself.
class ProjTransform : public PointTransform {
 public:
  // Both definitions and PrepareOperation are chained with &&, so a failing step skips the rest
  // and leaves ok_ false; tests check Ready before use.
  ProjTransform() {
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
  // An empty window, and output in projected metres rather than degrees.
  ExtentWindow Window() const override { return {}; }
  bool ResultInDegrees() const override { return false; }
  // PROJ overwrites x and y in place; on failure a value-initialised point is returned instead.
  TransformedPoint Transform(double x, double y) override {
    if (!proj_.Transform(x, y)) return {};
    return {x, y, true};
  }

 private:
  ProjTransformer proj_;
  bool ok_ = false;
};

// Moves p so base lands on target, then turns by rotation and scales by factor about target, each
// only when its flag is set; z is kept. E.g. base (0, 0), target (10, 0), rotation π/2, factor 2:
// (1, 0) first goes to (11, 0), dx = 1, dy = 0, giving (10, 2).
CadPoint3 Apply(const RigidMotion& m, const CadPoint3& p) {
  double x = p.x - m.base.x + m.target.x, y = p.y - m.base.y + m.target.y;
  const double dx = x - m.target.x, dy = y - m.target.y;
  const double a = m.rotate ? m.rotation : 0, s = m.scale ? m.factor : 1;
  x = m.target.x + s * (std::cos(a) * dx - std::sin(a) * dy);
  y = m.target.y + s * (std::sin(a) * dx + std::cos(a) * dy);
  return {x, y, p.z};
}

CadPoint3 Transformed(PointTransform& t, const CadPoint3& p) {
  // The transformation's first coordinate is the CAD y, northing, as the failWhen tests below
  // show, so the arguments go in swapped and the result is swapped back.
  const TransformedPoint r = t.Transform(p.y, p.x);
  EXPECT_TRUE(r.ok);
  return {r.y, r.x, p.z};
}

// Points of zone 7 from its western edge to its eastern one (CAD x east, y north).
const std::vector<CadPoint3> kZone7Points{
    {7420000, 5460000, 0}, {7500000, 5550000, 210}, {7580000, 5900000, 0}, {7430000, 6050000, 0}};

TEST(LocalSimilarity, RigidBodiesFollowEachVertexWithinAMillimetre) {
  ProjTransform proj;
  ASSERT_TRUE(proj.Ready());
  test::BuiltInTransform own("2000/7", "1992", test::kWindow2000Zone7);
  ASSERT_TRUE(own.Loaded());
  for (PointTransform* t : std::vector<PointTransform*>{&proj, &own}) {
    for (const CadPoint3& p : kZone7Points) {
      SCOPED_TRACE(std::to_string(p.x) + " " + std::to_string(p.y));
      // local.x is compared with the transformed x and shiftY with the change in y, so the
      // measurement carries the point's own image as well as its rotation and scale.
      const LocalSimilarity local = MeasureLocalSimilarity(*t, p.x, p.y);
      ASSERT_TRUE(local.ok);
      const CadPoint3 target = Transformed(*t, p);
      EXPECT_NEAR(local.x, target.x, 1e-9);
      EXPECT_NEAR(local.shiftY, target.y - p.y, 1e-6);
      // zone 7 (21°E) to 1992 (19°E): meridians turn anticlockwise by about 1.5°
      EXPECT_GT(local.rotation, 0.01);
      EXPECT_LT(local.rotation, 0.05);
      EXPECT_NEAR(local.scale, 1, 0.001);

      // With both flags on, the motion must agree with the measured rotation and scale.
      const RigidMotion motion = MotionAtPoint(*t, p, true, true);
      ASSERT_TRUE(motion.ok);
      EXPECT_NEAR(motion.rotation, local.rotation, 1e-6);
      EXPECT_NEAR(motion.factor, local.scale, 1e-7);
      // a 40 m symbol carried as a body stays on the transformed vertices
      for (const CadPoint3 corner : {CadPoint3{p.x - 20, p.y - 20, p.z}, CadPoint3{p.x + 20, p.y + 15, p.z}}) {
        // Corners 20 m and about 25 m from the point, carried by the one motion, stay within a
        // millimetre of their own transformed images.
        const CadPoint3 carried = Apply(motion, corner), expected = Transformed(*t, corner);
        EXPECT_NEAR(carried.x, expected.x, kMillimetre);
        EXPECT_NEAR(carried.y, expected.y, kMillimetre);
      }
    }
  }
}

TEST(LocalSimilarity, BoxFitOfALongEntityTellsItsBend) {
  ProjTransform proj;
  ASSERT_TRUE(proj.Ready());
  // 100 m: a similarity to within a millimetre; 40 km: it bends by metres
  const CadBox small{{7500000, 5550000, 0}, {7500100, 5550100, 0}};
  const CadBox large{{7420000, 5460000, 0}, {7460000, 5500000, 0}};
  const BoxSimilarity fitSmall = FitBoxSimilarity(proj, small);
  const BoxSimilarity fitLarge = FitBoxSimilarity(proj, large);
  ASSERT_TRUE(fitSmall.ok && fitLarge.ok);
  // With no height extent, the 100 m fit moves as a rigid body and the 40 km one does not.
  EXPECT_TRUE(MovesAsRigidBody(fitSmall, 0));
  EXPECT_FALSE(MovesAsRigidBody(fitLarge, 0));
  // The motion built from the small fit carries both corners to within a millimetre.
  const RigidMotion motion = MotionOfBox(fitSmall, small, true, true);
  for (const CadPoint3& corner : {small.min, small.max}) {
    const CadPoint3 carried = Apply(motion, corner), expected = Transformed(proj, corner);
    EXPECT_NEAR(carried.x, expected.x, kMillimetre);
    EXPECT_NEAR(carried.y, expected.y, kMillimetre);
  }
}

TEST(LocalSimilarity, QuarterTurnAndFailures) {
  test::QuarterTurnTransform quarter;  // north becomes east, doubled
  const LocalSimilarity turn = MeasureLocalSimilarity(quarter, 100, 200);
  ASSERT_TRUE(turn.ok);
  EXPECT_NEAR(turn.rotation, -std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(turn.scale, 2, 1e-12);
  const RigidMotion motion = MotionAtPoint(quarter, {100, 200, 5}, true, true);
  ASSERT_TRUE(motion.ok);
  EXPECT_NEAR(motion.rotation, -std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(motion.factor, 2, 1e-12);
  // The target is the fake's image of (100, 200), with the input z of 5 carried over.
  EXPECT_EQ(motion.target, (CadPoint3{400, -200, 5}));

  test::ShiftTransform failing;
  failing.failWhen = [](double x, double) { return x > 1000; };  // north of y = 1000
  // 995 itself is accepted, so the measurement samples a point more than 5 units north of it.
  EXPECT_FALSE(MeasureLocalSimilarity(failing, 0, 995).ok);  // the northern point fails
  EXPECT_FALSE(MotionAtPoint(failing, {0, 2000, 0}, false, false).ok);
  // The box reaches y = 1010, so its fit fails.
  EXPECT_FALSE(FitBoxSimilarity(failing, {{0, 990, 0}, {10, 1010, 0}}).ok);
}

TEST(LocalSimilarity, NarrowBoxesAreWidenedToTenUnits) {
  const CadBox point = WidenNarrowBox({{3, 4, 0}, {3, 4, 0}});
  // A zero-size box grows by 5 on each side in x and y: (3, 4) gives (-2, -1) to (8, 9).
  EXPECT_EQ(point.min, (CadPoint3{-2, -1, 0}));
  EXPECT_EQ(point.max, (CadPoint3{8, 9, 0}));
  const CadBox flat = WidenNarrowBox({{0, 0, 0}, {50, 0.05, 0}});
  // Only the narrow y side grows, by 5 each way to 10.05; the 50-wide x side and z stay as they
  // were.
  EXPECT_EQ(flat.min, (CadPoint3{0, -5, 0}));
  EXPECT_EQ(flat.max, (CadPoint3{50, 5.05, 0}));
}

TEST(EntityRules, KindsRotationAndScaleByTheOptions) {
  struct Case {
    const char* name;
    WalkEntityKind kind;
    int stride;
  };
  for (const Case& c : std::vector<Case>{{"AcDbText", WalkEntityKind::Text, 3},
                                         {"AcDbMText", WalkEntityKind::Text, 3},
                                         {"AcDbBlockReference", WalkEntityKind::Block, 3},
                                         {"AcDbExternalReference", WalkEntityKind::Reference, 3},
                                         {"AcDbRasterImage", WalkEntityKind::Image, 3},
                                         {"AcDbPolyline", WalkEntityKind::Generic, 2},
                                         {"AcDb2dPolyline", WalkEntityKind::Generic, 3},
                                         {"AcDb3dPolyline", WalkEntityKind::Generic, 3},
                                         {"AcDbLine", WalkEntityKind::Generic, 3}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClassifyObjectName(c.name), c.kind);
    // Among these names only AcDbPolyline stores coordinate pairs; the others store triples.
    EXPECT_EQ(CoordinateStride(c.name), c.stride);
  }
  DrawingTransformOptions keep;  // every "keep" option checked
  DrawingTransformOptions free;
  // Turns off the three options that keep unrotated texts and symbols unrotated and symbols
  // unscaled.
  free.noRotateUnrotatedText = free.noRotateUnrotatedSymbol = free.noScaleSymbol = false;
  const double full = 2 * std::numbers::pi;
  // Under keep, a text at 0 or at a whole turn keeps its angle, while one at 0.3 turns; under free
  // it turns even at 0. A block follows the same options, and a generic entity turns even under
  // keep.
  EXPECT_FALSE(RotatesEntity(WalkEntityKind::Text, 0, keep));
  EXPECT_FALSE(RotatesEntity(WalkEntityKind::Text, full, keep));  // a whole turn is none
  EXPECT_TRUE(RotatesEntity(WalkEntityKind::Text, 0.3, keep));
  EXPECT_TRUE(RotatesEntity(WalkEntityKind::Text, 0, free));
  EXPECT_FALSE(RotatesEntity(WalkEntityKind::Block, 0, keep));
  EXPECT_TRUE(RotatesEntity(WalkEntityKind::Block, 0, free));
  EXPECT_TRUE(RotatesEntity(WalkEntityKind::Generic, 0, keep));
  // Texts are not scaled even under free, blocks only under free, and images even under keep.
  EXPECT_FALSE(ScalesEntity(WalkEntityKind::Text, free));
  EXPECT_FALSE(ScalesEntity(WalkEntityKind::Block, keep));
  EXPECT_TRUE(ScalesEntity(WalkEntityKind::Block, free));
  EXPECT_TRUE(ScalesEntity(WalkEntityKind::Image, keep));
}

TEST(EntityRules, FlatEntitiesWithinTheBoundsMoveAsOneBody) {
  struct Case {
    double residual, scale, zExtent;
    bool rigid;
  };
  // The height term is (scale - 1) × zExtent, as noted per case: residual 0.002 alone passes and
  // 0.004 fails, and 0.002 with 0.0004 of height passes while 0.002 with 0.0006 fails.
  for (const Case& c : std::vector<Case>{{0.002, 1.00001, 0, true},
                                         {0.004, 1.00001, 0, false},
                                         {0.002, 1.00001, 40, true},     // 0.0004 in height
                                         {0.002, 1.00001, 60, false}}) {  // 0.0006 in height
    BoxSimilarity fit;
    fit.ok = true;
    fit.residual = c.residual;
    fit.scale = c.scale;
    EXPECT_EQ(MovesAsRigidBody(fit, c.zExtent), c.rigid) << c.residual << " " << c.zExtent;
  }
}

TEST(EntityRules, AVertexTheTransformationCannotTakeStaysWhereItWas) {
  test::ShiftTransform shift;  // X' = X + 100, Y' = Y - 200
  // failWhen receives the CAD y, so only the vertex (2, 20) fails.
  shift.failWhen = [](double x, double) { return x == 20; };
  std::vector<double> pairs{1, 10, 2, 20, 3, 30};
  // CAD x takes the Y shift and CAD y the X shift, so (1, 10) becomes (-199, 110); the call
  // returns 1 here, where one vertex fails.
  EXPECT_EQ(TransformVertices(shift, pairs, 2), 1);
  EXPECT_EQ(pairs, (std::vector<double>{-199, 110, 2, 20, -197, 130}));
  std::vector<double> triples{1, 10, 7, 2, 20, 8};
  // With a stride of 3 the z values 7 and 8 stay as they were, and the failing vertex keeps all
  // three coordinates.
  EXPECT_EQ(TransformVertices(shift, triples, 3), 1);
  EXPECT_EQ(triples, (std::vector<double>{-199, 110, 7, 2, 20, 8}));
}

}  // namespace
}  // namespace velmora
