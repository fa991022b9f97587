/*
 * Tests a transformation session whose control points come from a grid of point pairs. The fixture
 * wires the table and a fit into TableControlPoints and hands that to the session, so
 * PrepareTransformation fits the chosen kind to the table's rows. The window, summary, result
 * units and transformed points are then read back from the session.
 */
#include "session/TableControlPoints.h"

#include <gtest/gtest.h>

#include "support/ScriptedDialogs.h"
#include "controlpoints/ControlPointTable.h"
#include "session/TransformationSession.h"
#include "systems/Catalogue.h"
#include "systems/Engine.h"

namespace velmora {
namespace {

class TableControlPointsTest : public ::testing::Test {
 protected:
  // The session stores a pointer to controlPoints_, which is declared after it; the pointer is set
  // in the constructor body, once every member has been built.
  TableControlPointsTest() { session_.SetControlPoints(&controlPoints_); }

  TransformationSettings Kind(int kind) const {
    TransformationSettings settings;
    settings.kind = kind;
    return settings;
  }

  ScriptedDialogs dialogs_;
  Catalogue catalogue_{&dialogs_};
  CorrectionTableSet corrections_;
  TransformationEngine engine_{corrections_};
  TransformationSession session_{engine_, catalogue_, dialogs_};
  ZmGridModel table_ = MakeCalGrd();
  ControlPointFit fit_;
  TableControlPoints controlPoints_{table_, fit_};
};

TEST_F(TableControlPointsTest, AffineFitThroughThreePoints) {
  AddPointPair(table_, 5800000, 6500000, 500000, 600000);
  AddPointPair(table_, 5801000, 6500000, 501000, 600010);
  AddPointPair(table_, 5800000, 6502000, 499990, 602000);
  ASSERT_TRUE(session_.PrepareTransformation(Kind(kKindAffine)));
  // The box of the three points, 10 km wider on every side.
  EXPECT_EQ(session_.Window().xmin, 5790000);
  EXPECT_EQ(session_.Window().ymin, 6490000);
  EXPECT_EQ(session_.Window().xmax, 5811000);
  EXPECT_EQ(session_.Window().ymax, 6512000);
  EXPECT_EQ(session_.Summary().rfind("Metoda transformacji: afiniczna", 0), 0u)
      << session_.Summary();
  EXPECT_FALSE(session_.ResultInDegrees());
  // The second pair's source point lands on its target, since an affine fit through exactly three
  // points leaves no residual.
  const TransformedPoint point = session_.TransformPoint(5801000, 6500000);
  ASSERT_TRUE(point.ok);
  EXPECT_NEAR(point.x, 501000, 1e-6);
  EXPECT_NEAR(point.y, 600010, 1e-6);
}

TEST_F(TableControlPointsTest, TooFewPointsShowTheFitsWarningOnly) {
  AddPointPair(table_, 5800000, 6500000, 500000, 600000);
  EXPECT_FALSE(session_.PrepareTransformation(Kind(kKindHelmert)));
  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(dialogs_.Shown()[0].icon, MessageIcon::Warning);
  // The failed preparation leaves the session with nothing to transform with.
  EXPECT_FALSE(session_.TransformPoint(5800000, 6500000).ok);
  // Without a fit there are no control points in use: no window.
  EXPECT_TRUE(session_.Window().IsEmpty());
}

}  // namespace
}  // namespace velmora
