// Joining groups of components into one polyline, polyarc or circle.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ModelBuilders.h"
#include "drawing/SimplifyEntity.h"

namespace velmora {
namespace {

using test::Arc;
using test::Group;
using test::Polyarc;
using test::Polyline;
constexpr double kPi = std::numbers::pi;

// The static_cast does no check, so callers must first assert that Kind() is Polyline, as the loop
// below does before calling this.
std::vector<CadPoint3> VerticesOf(const CmEntity& entity) {
  return static_cast<const CmPolylineEntity&>(entity).Vertices;
}

// A polyarc whose bulges are all zero comes back as a plain polyline that keeps its closed flag,
// line style, element id, XData, colour, level name and vertices; anything SimplifyEntity cannot
// reduce comes back as nullptr.
TEST(SimplifyEntity, StraightPolyarcBecomesPolylineWithItsAttributes) {
  auto polyarc = Polyarc({{{0, 0, 1}, 0}, {{1, 0, 1}, 0}, {{1, 1, 1}, 0}});
  polyarc->Closed = true;
  polyarc->LineStyle = "DASHED";
  polyarc->ElementId = "2A";
  polyarc->XData = "key";
  polyarc->Color = 3;
  polyarc->LevelName = "roads";
  const auto simple = SimplifyEntity(*polyarc);
  ASSERT_NE(simple, nullptr);
  ASSERT_EQ(simple->Kind(), CmKind::Polyline);
  const auto& line = static_cast<const CmPolylineEntity&>(*simple);
  EXPECT_TRUE(line.Closed);
  EXPECT_EQ(line.LineStyle, "DASHED");
  EXPECT_EQ(line.ElementId, "2A");
  EXPECT_EQ(line.XData, "key");
  EXPECT_EQ(line.Color, 3);
  EXPECT_EQ(line.LevelName, "roads");
  EXPECT_EQ(line.Vertices, polyarc->Vertices);

  // A single nonzero bulge (0.3 on the middle vertex) is enough to keep the polyarc as it is.
  auto bulged = Polyarc({{{0, 0, 0}, 0}, {{1, 0, 0}, 0.3}, {{2, 0, 0}, 0}});
  EXPECT_EQ(SimplifyEntity(*bulged), nullptr);
  // An entity that is already a polyline has nothing to reduce, so the result is nullptr rather
  // than a copy.
  CmPolylineEntity plain;
  EXPECT_EQ(SimplifyEntity(plain), nullptr);
}

TEST(SimplifyEntity, PolylinesChainWhicheverEndsMeet) {
  const CadPoint3 a{0, 0, 0}, b{1, 0, 0}, c{2, 0, 0}, d{3, 0, 0}, e{4, 0, 0};
  struct Case {
    const char* name;
    std::unique_ptr<CmEntities> group;
    // Each member is joined at the chain's end or start by exact point equality, and a shared
    // point appears once in the result.
    std::vector<CadPoint3> expected;  // empty: the group stays
  };
  // For example, in "start to start" the chain is b,c and the member b,a,d starts at the chain's
  // start, so it is reversed to d,a,b and put in front: d,a,b,c. In "later members close earlier
  // gaps", d-e touches nothing at first, a-b and c-d then grow the chain to a..d, and d-e joins on
  // a later pass.
  Case cases[] = {
      {"end to start", Group(Polyline({a, b}), Polyline({b, c})), {a, b, c}},
      {"end to end: member reversed", Group(Polyline({a, b}), Polyline({c, b})), {a, b, c}},
      {"start to start: reversed in front", Group(Polyline({b, c}), Polyline({b, a, d})), {d, a, b, c}},
      {"start to end: in order in front", Group(Polyline({c, d}), Polyline({a, b, c})), {a, b, c, d}},
      // C is tested against A's ends in the first pass and attaches only in the second.
      {"second pass", Group(Polyline({a, b}), Polyline({c, d}), Polyline({b, c})), {a, b, c, d}},
      {"gap", Group(Polyline({a, b}), Polyline({c, d})), {}},
      {"z differs", Group(Polyline({a, b}), Polyline({{1, 0, 1e-9}, c})), {}},
      {"later members close earlier gaps", Group(Polyline({b, c}), Polyline({d, e}), Polyline({a, b}), Polyline({c, d})),
       {a, b, c, d, e}},
  };
  for (auto& c : cases) {
    const auto simple = SimplifyEntity(*c.group);
    // An empty expected list means the group cannot be joined and SimplifyEntity must return
    // nullptr.
    if (c.expected.empty()) {
      EXPECT_EQ(simple, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(simple, nullptr) << c.name;
    ASSERT_EQ(simple->Kind(), CmKind::Polyline) << c.name;
    EXPECT_EQ(VerticesOf(*simple), c.expected) << c.name;
    // The joined chain is open here because its first and last points differ in every case.
    EXPECT_FALSE(static_cast<const CmPolylineEntity&>(*simple).Closed) << c.name;
  }
}

// Arc(centre, radius, start angle, sweep) takes its angles in radians, with a negative sweep
// running clockwise.
TEST(SimplifyEntity, TwoArcsMakeACircleOnlyWhenTheyCloseIt) {
  struct Case {
    const char* name;
    std::unique_ptr<CmEntities> group;
    bool circle;
  };
  // In "ends meet across 2 pi" the first arc runs from 1.5 pi to 2.5 pi, which is 0.5 pi, where
  // the second one starts. In "centres apart" a centre 0.001 off is enough to refuse the circle.
  Case cases[] = {
      {"two halves", Group(Arc({5, 5, 1}, 2, 0, kPi), Arc({5, 5, 1}, 3, kPi, kPi)), true},
      {"ends meet across 2 pi", Group(Arc({5, 5, 1}, 2, 1.5 * kPi, kPi), Arc({5, 5, 1}, 2, 0.5 * kPi, kPi)), true},
      {"opposite sweeps from one start", Group(Arc({5, 5, 1}, 2, 1, 2), Arc({5, 5, 1}, 2, 1, -2)), true},
      {"ends apart", Group(Arc({5, 5, 1}, 2, 0, kPi), Arc({5, 5, 1}, 2, kPi, kPi / 2)), false},
      {"centres apart", Group(Arc({5, 5, 1}, 2, 0, kPi), Arc({5, 5.001, 1}, 2, kPi, kPi)), false},
  };
  for (auto& c : cases) {
    const auto simple = SimplifyEntity(*c.group);
    if (!c.circle) {
      EXPECT_EQ(simple, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(simple, nullptr) << c.name;
    ASSERT_EQ(simple->Kind(), CmKind::Circle) << c.name;
    const auto& circle = static_cast<const CmCircleEntity&>(*simple);
    // The circle takes the arcs' shared centre, including its z of 1.
    EXPECT_EQ(circle.Centre, (CadPoint3{5, 5, 1})) << c.name;
    EXPECT_EQ(circle.Radius, 2) << c.name;  // the first arc's; radii are not compared
  }
}

TEST(SimplifyEntity, MixedChainKeepsEachSegmentsBulgeInItsDirection) {
  // Vertices are compared exactly, so the joints lie at angle 0 of the arcs,
  // where cos and sin are exact.
  // A line to (4,0), then an arc around (3,0) drawn clockwise from (2,0) over
  // the top to (4,0): joined at its end it runs back counter-clockwise.
  auto group = Group(Polyline({{0, 0, 0}, {4, 0, 0}}), Arc({3, 0, 0}, 1, kPi, -kPi));
  const auto simple = SimplifyEntity(*group);
  ASSERT_NE(simple, nullptr);
  ASSERT_EQ(simple->Kind(), CmKind::Polyarc);
  const auto& polyarc = static_cast<const CmPolyarcEntity&>(*simple);
  ASSERT_EQ(polyarc.Vertices.size(), 3u);
  EXPECT_EQ(polyarc.Vertices[1], (CadPoint3{4, 0, 0}));
  // This vertex is the arc's point at angle pi, found through cos and sin, so it is only compared
  // within 1e-12.
  EXPECT_NEAR(polyarc.Vertices[2].x, 2, 1e-12);
  // There is one bulge per vertex; the last is 0 because it starts no segment. The arc's bulge is
  // 1 because a half circle has bulge tan(pi/4); its sign is positive since the reversed arc runs
  // counter-clockwise.
  ASSERT_EQ(polyarc.Bulges.size(), 3u);
  EXPECT_EQ(polyarc.Bulges[0], 0);
  EXPECT_NEAR(polyarc.Bulges[1], 1, 1e-12);
  EXPECT_EQ(polyarc.Bulges[2], 0);

  // A polyarc whose first vertex is the chain's first is put in front
  // reversed: its bulge changes sign and moves to the segment's new start.
  auto front = Group(Arc({3, 0, 0}, 1, 0, kPi), Polyarc({{{4, 0, 0}, 0.25}, {{5, 1, 0}, 0}}));
  const auto joined = SimplifyEntity(*front);
  ASSERT_NE(joined, nullptr);
  const auto& chain = static_cast<const CmPolyarcEntity&>(*joined);
  ASSERT_EQ(chain.Vertices.size(), 3u);
  EXPECT_EQ(chain.Vertices[0], (CadPoint3{5, 1, 0}));
  EXPECT_EQ(chain.Vertices[1], (CadPoint3{4, 0, 0}));
  EXPECT_EQ(chain.Bulges[0], -0.25);
  EXPECT_NEAR(chain.Bulges[1], 1, 1e-12);
  EXPECT_EQ(chain.Bulges[2], 0);

  // The polyline ends at (1,0) and the arc's ends are (4,0) and (2,0), so no end meets another.
  auto apart = Group(Polyline({{0, 0, 0}, {1, 0, 0}}), Arc({3, 0, 0}, 1, 0, kPi));
  EXPECT_EQ(SimplifyEntity(*apart), nullptr);
}

TEST(SimplifyEntity, GroupsThatCannotBeJoinedStayAsTheyAre) {
  // A text member cannot be part of a chain. The group still holds both members afterwards, so a
  // refused join leaves it untouched.
  auto withText = Group(Polyline({{0, 0, 0}, {1, 0, 0}}), std::make_unique<CmTextEntity>());
  EXPECT_EQ(SimplifyEntity(*withText), nullptr);
  EXPECT_EQ(withText->Count(), 2u);
  auto withCircle = Group(Polyline({{0, 0, 0}, {1, 0, 0}}), std::make_unique<CmCircleEntity>());
  EXPECT_EQ(SimplifyEntity(*withCircle), nullptr);
  // A nested group is refused like any other member that is not a line or an arc, and an empty
  // group has nothing to join.
  auto nested = Group(Polyline({{0, 0, 0}, {1, 0, 0}}), Group());
  EXPECT_EQ(SimplifyEntity(*nested), nullptr);
  auto empty = Group();
  EXPECT_EQ(SimplifyEntity(*empty), nullptr);
}

TEST(SimplifyEntity, SingleMemberIsTakenOutOfItsGroup) {
  auto text = std::make_unique<CmTextEntity>();
  CmTextEntity* member = text.get();
  auto group = Group(std::move(text));
  const auto simple = SimplifyEntity(*group);
  // The returned entity is the very object that was in the group, moved out of it, so the group is
  // left empty.
  EXPECT_EQ(simple.get(), member);
  EXPECT_EQ(group->Count(), 0u);
}

}  // namespace
}  // namespace velmora
