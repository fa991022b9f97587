// The drawing model: groups, parallel vertex and bulge lists, class tests.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "drawing/CmEntity.h"

namespace velmora {
namespace {

TEST(DrawingModel, GroupHandsOutMembersByIndexAndGivesThemUp) {
  CmEntities group;
  EXPECT_EQ(group.Add(std::make_unique<CmTextEntity>()), 0u);
  EXPECT_EQ(group.Add(std::make_unique<CmCircleEntity>()), 1u);
  EXPECT_EQ(group.Count(), 2u);
  EXPECT_EQ(group.GetEntity(1)->Kind(), CmKind::Circle);
  // An index equal to Count, or the wrap-around value of −1, gives nullptr rather than failing.
  EXPECT_EQ(group.GetEntity(group.Count()), nullptr);
  EXPECT_EQ(group.GetEntity(static_cast<std::size_t>(-1)), nullptr);

  // Take removes the entity and hands over ownership, so Count drops from 2 to 1. An index out of
  // range gives nullptr.
  std::unique_ptr<CmEntity> taken = group.Take(0);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->Kind(), CmKind::Text);
  EXPECT_EQ(group.Count(), 1u);
  EXPECT_EQ(group.Take(5), nullptr);
}

TEST(DrawingModel, NewEntitiesStartWithTheirDefaults) {
  const CmTextEntity text;
  EXPECT_EQ(text.TextHeight, 1.0);
  EXPECT_EQ(text.TextWidth, 1.0);
  EXPECT_EQ(text.Justification, 0);
  const CmSymbolEntity symbol;
  EXPECT_EQ(symbol.SymbolScale, 1.0);
  EXPECT_EQ(symbol.Attributes.Count(), 0u);
  EXPECT_EQ(symbol.Color, 0);
}

TEST(DrawingModel, PolyarcKeepsOneBulgePerVertexWhicheverWayVerticesAreAdded) {
  CmPolyarcEntity polyarc;
  CmPolylineEntity& asPolyline = polyarc;
  // The call goes through a base reference but still adds a bulge of 0. Together with the later
  // direct AddVertex, this keeps Bulges the same length as Vertices.
  asPolyline.AddVertex(0, 0, 0);  // the polyarc's own override
  polyarc.AddArcVertex(1, 0, 0, 0.5);
  polyarc.AddVertex(2, 0, 0);
  ASSERT_EQ(polyarc.Vertices.size(), 3u);
  EXPECT_EQ(polyarc.Bulges, (std::vector<double>{0, 0.5, 0}));
}

// A polyarc counts as straight only when it has no non-zero bulge, which includes having no
// vertices at all. For every case, LineStyleOf returns non-null exactly when the entity is
// graphic.
TEST(DrawingModel, StraightAndGraphicByClass) {
  CmPolyarcEntity bulged;
  bulged.AddArcVertex(0, 0, 0, 0.2);
  bulged.AddVertex(1, 0, 0);
  CmPolyarcEntity flat;
  flat.AddVertex(0, 0, 0);
  const struct {
    const char* name;
    std::unique_ptr<CmEntity> entity;
    bool straight, graphic;
  } cases[] = {
      {"polyline", std::make_unique<CmPolylineEntity>(), true, true},
      {"polyarc without vertices", std::make_unique<CmPolyarcEntity>(), true, true},
      {"polyarc with bulges 0", std::make_unique<CmPolyarcEntity>(flat), true, true},
      {"polyarc with a bulge", std::make_unique<CmPolyarcEntity>(bulged), false, true},
      {"symbol", std::make_unique<CmSymbolEntity>(), false, true},
      {"circle", std::make_unique<CmCircleEntity>(), false, true},
      {"arc", std::make_unique<CmArcEntity>(), false, true},
      {"text", std::make_unique<CmTextEntity>(), false, false},
      {"group", std::make_unique<CmEntities>(), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsStraight(*c.entity), c.straight) << c.name;
    EXPECT_EQ(IsGraphic(*c.entity), c.graphic) << c.name;
    EXPECT_EQ(LineStyleOf(*c.entity) != nullptr, c.graphic) << c.name;
  }
}

TEST(DrawingModel, ArcBecomesTwoVertexPolyarcWithItsBulge) {
  CmArcEntity arc;
  arc.Centre = {10, 20, 5};
  arc.Radius = 2;
  arc.StartAngle = std::numbers::pi / 2;
  arc.SweepAngle = -std::numbers::pi;  // clockwise half circle from the top to the bottom
  // The first vertex is the centre plus r at the start angle: (10, 20) + 2·(cos π/2, sin π/2) =
  // (10, 22). The second is at π/2 − π, giving (10, 18), and both keep the centre's z of 5. The
  // bulge is tan(sweep/4) = tan(−π/4) = −1, and the last vertex gets 0.
  const auto polyarc = ArcToPolyarc(arc);
  ASSERT_EQ(polyarc->Vertices.size(), 2u);
  EXPECT_NEAR(polyarc->Vertices[0].x, 10, 1e-12);
  EXPECT_NEAR(polyarc->Vertices[0].y, 22, 1e-12);
  EXPECT_NEAR(polyarc->Vertices[1].x, 10, 1e-12);
  EXPECT_NEAR(polyarc->Vertices[1].y, 18, 1e-12);
  EXPECT_EQ(polyarc->Vertices[1].z, 5);
  EXPECT_NEAR(polyarc->Bulges[0], -1, 1e-12);
  EXPECT_EQ(polyarc->Bulges[1], 0);
}

}  // namespace
}  // namespace velmora
