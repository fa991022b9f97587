// The points dump: records written from the drawing model for each kind, and
// control points read back from the dump of two-point lines.
#include <gtest/gtest.h>

#include <string>

#include "ModelBuilders.h"
#include "drawing/PointsDump.h"

namespace velmora {
namespace {

using test::Polyarc;
using test::Polyline;

CmEntities SurveyModel() {
  CmEntities model;
  auto marker = std::make_unique<CmSymbolEntity>();
  marker->Origin = {1, 2, 3};
  model.Add(std::move(marker));
  auto tree = std::make_unique<CmSymbolEntity>();
  tree->SymbolName = "DRZEWO";
  tree->Origin = {4, 5, 0};
  model.Add(std::move(tree));
  auto label = std::make_unique<CmTextEntity>();
  label->TextString = "Dz. 12/3";
  label->Origin = {6.5, 7.25, 0};
  model.Add(std::move(label));
  auto well = std::make_unique<CmCircleEntity>();
  well->Centre = {8, 9, 0};
  model.Add(std::move(well));
  model.Add(test::Arc({10, 11, 0}, 1, 0, 1));
  model.Add(Polyline({{0, 0, 0}, {100.125, 200.5, 0}}));
  model.Add(Polyline({{1, 1, 0}, {2, 2, 0}, {3, 3, 0}}));
  model.Add(Polyarc({{{5, 5, 0}, 0.5}, {{6, 6, 0}, 0}}));
  model.Add(test::Group(Polyline({{7, 7, 0}, {8, 8, 0}})));  // a group is not written
  return model;
}

TEST(PointsDumpOfModel, WritesTheRecordsOfEachKind) {
  const CmEntities model = SurveyModel();
  const std::string twoPointLines =
      "0 0.000000 0.000000 0.000000 0\n1 100.125000 200.500000 0.000000 0\n"
      "0 5.000000 5.000000 0.000000 0\n1 6.000000 6.000000 0.000000 0\n";
  const std::string allVertices =
      "0 0.000000 0.000000 0.000000 0\n1 100.125000 200.500000 0.000000 0\n"
      "0 1.000000 1.000000 0.000000 0\n1 2.000000 2.000000 0.000000 0\n2 3.000000 3.000000 0.000000 0\n"
      "0 5.000000 5.000000 0.000000 0\n1 6.000000 6.000000 0.000000 0\n";
  const struct {
    int kind;
    std::string expected;
  } cases[] = {
      {kDumpPointElements, "1.000000 2.000000 3.000000 0\n"},
      {kDumpTwoPointLines, twoPointLines},  // the three-vertex polyline is left out
      {kDumpTexts, "6.500000 7.250000 0.000000 0\nDz. 12/3\n"},
      {kDumpCells, "4.000000 5.000000 0.000000 0\nDRZEWO\n"},
      {kDumpLineVertices, allVertices},
      {kDumpSinglePoints,
       "1.000000 2.000000 3.000000 0\n4.000000 5.000000 0.000000 0\n6.500000 7.250000 0.000000 0\n"
       "8.000000 9.000000 0.000000 0\n10.000000 11.000000 0.000000 0\n"},
      {kDumpAllVertices, allVertices},
      {7, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PointsDumpOfModel(model, c.kind), c.expected) << "kind " << c.kind;
}

std::string TenLines() {
  std::string dump;
  for (int i = 0; i < 10; ++i) {
    const double e = 7500000 + i, n = 5600000 + 2 * i;
    dump += PointsDumpVertex(0, {e, n, 0}) + "\n" + PointsDumpVertex(1, {e + 0.5, n + 0.25, 0}) + "\n";
  }
  return dump;
}

TEST(ControlPointsFromLineDump, PairsTheTwoVerticesOfEachLineInOrder) {
  const auto points = ControlPointsFromLineDump(TenLines());
  ASSERT_EQ(points.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const auto& p = points[static_cast<std::size_t>(i)];
    EXPECT_DOUBLE_EQ(p.xp, 5600000 + 2 * i);  // X = CAD y
    EXPECT_DOUBLE_EQ(p.yp, 7500000 + i);      // Y = CAD x
    EXPECT_DOUBLE_EQ(p.xw, 5600000 + 2 * i + 0.25);
    EXPECT_DOUBLE_EQ(p.yw, 7500000 + i + 0.5);
  }
}

TEST(ControlPointsFromLineDump, TakesOnlyLinesOnTheLevelOfTheLastLine) {
  // The MicroStation BASIC route: 1-based indices, numbers printed by Str$
  // with a leading blank, the level in field 5, CR LF line ends.
  const std::string dump =
      " 1  10  20  0  7\r\n 2  11  21  0  7\r\n"
      " 1  30  40  0  3\r\n 2  31  41  0  3\r\n"
      " 1  50  60  0  3\r\n 2  51  61  0  3\r\n";
  const auto points = ControlPointsFromLineDump(dump);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_DOUBLE_EQ(points[0].xp, 40);
  EXPECT_DOUBLE_EQ(points[0].yw, 31);
  EXPECT_DOUBLE_EQ(points[1].xw, 61);
}

TEST(ControlPointsFromLineDump, GivesNothingWithoutASecondVertexAndNeverReadsPastTheEnd) {
  EXPECT_TRUE(ControlPointsFromLineDump("").empty());
  EXPECT_TRUE(ControlPointsFromLineDump("0 1 2 0 0\n0 3 4 0 0\n").empty());  // no index 1
  // a cut dump: the last first vertex has no record after it
  const auto points = ControlPointsFromLineDump("0 1 2 0 0\n1 3 4 0 0\n0 5 6 0 0\n");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_DOUBLE_EQ(points[0].xw, 4);
}

}  // namespace
}  // namespace velmora
