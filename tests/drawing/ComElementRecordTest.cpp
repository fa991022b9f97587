// Records of the element dump written from MicroStation's object model, read
// back by the element dump reader.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "drawing/ComElementRecord.h"
#include "drawing/ElementDump.h"

namespace velmora {
namespace {

constexpr double kPi = std::numbers::pi;

// Row-major turn by r about z: rows (cos r, -sin r, 0), (sin r, cos r, 0), (0, 0, 1). The writer's
// angle is atan2(m[1], m[0]) = atan2(-sin r, cos r) = -r, which is why the read-back rotations
// below expect -π/6 and -π/2.
std::array<double, 9> Turned(double r) { return {std::cos(r), -std::sin(r), 0, std::sin(r), std::cos(r), 0, 0, 0, 1}; }

// Every element built here shares level "Granice" and colour 3, so each read-back entity can be
// checked against the same look; a test overrides the level where it must tell two elements apart.
ComElement Element(int type, std::string id) {
  ComElement e;
  e.type = type;
  e.id = std::move(id);
  e.levelName = "Granice";
  e.color = 3;
  return e;
}

// Every record is appended at level 0, so the elements become sibling top-level records of one
// dump; post goes to each record and decides whether the header and property keys are written.
std::unique_ptr<CmEntities> ReadBack(const std::vector<ComElement>& elements, bool post) {
  std::string dump;
  for (const ComElement& e : elements) AppendComElementRecord(dump, e, 0, post);
  return ReadElementDumpText(dump);
}

TEST(ComElementRecord, TypeNumbersOutsideTheKnownOnesAre255) {
  // Types 20, 29, 89, 104, 109 and 112 sit between numbers that keep their own value, so the known
  // set is not a range; 0 and negative types also become 255.
  const std::pair<int, int> cases[] = {{1, 1},     {19, 19},   {20, 255},  {21, 21}, {29, 255},  {33, 33},
                                       {39, 39},   {44, 44},   {66, 66},   {87, 87}, {89, 255},  {90, 90},
                                       {95, 95},   {103, 103}, {104, 255}, {105, 105}, {108, 108}, {109, 255},
                                       {110, 110}, {111, 111}, {112, 255}, {0, 255}, {-1, 255}};
  for (const auto& [type, number] : cases) EXPECT_EQ(DumpTypeNumber(type), number) << type;
}

TEST(ComElementRecord, RotationIsTheBasicMacrosAngleOfTheSameMatrix) {
  // std::remainder with 2π folds the difference into [-π, π], so a result that differs by a whole
  // turn, as the negative angle may, still passes.
  for (double r : {0.0, 0.3, kPi / 2, 2.5, -1.0}) {
    const auto m = Turned(r);
    // the BASIC macro: Atn2(m11, m12), the angle of (m11, m12)
    EXPECT_NEAR(std::remainder(DumpRotation(m) - std::atan2(m[1], m[0]), 2 * kPi), 0, 1e-12) << r;
  }
}

TEST(ComElementRecord, ElementsReadBackAsTheModelTheyDescribe) {
  ComElement road = Element(4, "4711");
  // Values such as 7500000.125 and 5600010.75 are exact in binary, so the checks below can demand
  // equality after the round trip through text.
  road.vertices = {{7500000.125, 5600000.5, 1.25}, {7500010, 5600000, 0}, {7500010, 5600010.75, 0}};
  road.xdata = "road 7";
  ComElement parcel = Element(6, "4712");
  parcel.style = "DASHED";
  // The shape ends on its first vertex; it comes back closed with three vertices, the repeat
  // dropped.
  parcel.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
  ComElement label = Element(17, "4713");
  label.origin = CadPoint3{7500080, 5600080, 0};
  // The newline between the two lines does not survive; the value is read back with a space in its
  // place.
  label.text = "Dz. 12/3\nobręb 5";
  label.characterWidth = 1.6;
  label.characterHeight = 2;
  label.fontName = "Arial";
  label.justification = 10;
  label.rotation = Turned(kPi / 6);
  ComElement tree = Element(2, "4714");
  tree.cellName = "DRZEWO";
  tree.origin = CadPoint3{7500100, 5600100, 0};
  tree.rotation = Turned(kPi / 2);
  tree.complex = true;
  // The component shares the cell's id but has its own level, so the symbol's level check can tell
  // whose look the reader kept.
  ComElement stroke = Element(4, "4714");
  stroke.levelName = "Drzewa";
  stroke.vertices = {{7500100, 5600100, 0}, {7500101, 5600101, 0}};
  tree.components = {stroke};
  ComElement bend = Element(16, "4715");
  bend.origin = CadPoint3{7500070, 5600070, 2};
  bend.primaryAxis = bend.secondaryAxis = 4;
  bend.startAngle = 0.5;
  // A sweep of π reads back as an arc, while the type 15 element below, with equal axes, reads
  // back as a circle.
  bend.sweepAngle = kPi;
  bend.rotation = Turned(0);
  ComElement well = Element(15, "4716");
  well.origin = CadPoint3{7500060, 5600060, 0.5};
  well.primaryAxis = well.secondaryAxis = 2.5;
  well.rotation = Turned(0);
  // Only type, id and look are set on the raster; it is written but yields no entity, so seven
  // elements read back as six.
  ComElement raster = Element(90, "4717");

  const auto read = ReadBack({road, parcel, label, tree, bend, well, raster}, true);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Count(), 6u);  // the raster header gives no entity

  // Entities come back in the order written with the raster dropped, so indices 0 to 5 are road,
  // parcel, label, tree, bend and well.
  const auto& line = static_cast<const CmPolylineEntity&>(*read->GetEntity(0));
  ASSERT_EQ(line.Kind(), CmKind::Polyline);
  EXPECT_EQ(line.ElementId, "4711");
  EXPECT_EQ(line.LevelName, "Granice");
  EXPECT_EQ(line.Color, 3);
  EXPECT_EQ(line.LineStyle, "0");  // the solid style
  EXPECT_EQ(line.XData, "road 7");
  ASSERT_EQ(line.Vertices.size(), 3u);
  EXPECT_EQ(line.Vertices[0].x, 7500000.125);  // every digit survives
  EXPECT_EQ(line.Vertices[0].z, 1.25);
  EXPECT_EQ(line.Vertices[2].y, 5600010.75);

  const auto& shape = static_cast<const CmPolylineEntity&>(*read->GetEntity(1));
  EXPECT_TRUE(shape.Closed);
  EXPECT_EQ(shape.Vertices.size(), 3u);
  EXPECT_EQ(shape.LineStyle, "DASHED");

  const auto& text = static_cast<const CmTextEntity&>(*read->GetEntity(2));
  ASSERT_EQ(text.Kind(), CmKind::Text);
  EXPECT_EQ(text.TextString, "Dz. 12/3 obręb 5");  // one value line
  EXPECT_EQ(text.Justification, 26);               // right-middle
  EXPECT_DOUBLE_EQ(text.TextHeight, 2);
  EXPECT_DOUBLE_EQ(text.TextWidth, 1.6);
  EXPECT_NEAR(text.TextRotation, -kPi / 6, 1e-12);
  EXPECT_EQ(text.Origin.y, 5600080);

  const auto& symbol = static_cast<const CmSymbolEntity&>(*read->GetEntity(3));
  ASSERT_EQ(symbol.Kind(), CmKind::Symbol);
  EXPECT_EQ(symbol.SymbolName, "DRZEWO");
  EXPECT_NEAR(symbol.SymbolRotation, -kPi / 2, 1e-12);
  EXPECT_EQ(symbol.Origin.x, 7500100);
  EXPECT_EQ(symbol.LevelName, "Granice");  // its own, not the component's

  const auto& arc = static_cast<const CmArcEntity&>(*read->GetEntity(4));
  ASSERT_EQ(arc.Kind(), CmKind::Arc);
  EXPECT_DOUBLE_EQ(arc.StartAngle, 0.5);  // the rotation block comes after the arc's angles
  EXPECT_DOUBLE_EQ(arc.SweepAngle, kPi);
  EXPECT_DOUBLE_EQ(arc.Radius, 4);
  EXPECT_EQ(arc.Centre.z, 2);

  const auto& circle = static_cast<const CmCircleEntity&>(*read->GetEntity(5));
  ASSERT_EQ(circle.Kind(), CmKind::Circle);
  EXPECT_DOUBLE_EQ(circle.Radius, 2.5);
}

TEST(ComElementRecord, WithoutPostProcessingOnlyTheGeometryIsWritten) {
  ComElement line = Element(3, "99");
  line.vertices = {{1, 2, 0}, {3, 4, 0}};
  line.start = CadPoint3{1, 2, 0};
  line.end = CadPoint3{3, 4, 0};
  line.xdata = "x";
  ComElement text = Element(17, "100");
  text.origin = CadPoint3{5, 6, 0};
  text.text = "A";
  text.characterHeight = 3;
  text.justification = 7;
  std::string dump;
  AppendComElementRecord(dump, line, 0, false);
  AppendComElementRecord(dump, text, 0, false);
  // None of these keys may appear anywhere in the dump when post is false; with no FilePos
  // written, the entity gets an empty id.
  for (const char* key : {"FilePos", "LevelName", "Color", "XData", "ChHeight", "Justification"})
    EXPECT_EQ(dump.find(key), std::string::npos) << key;
  const auto read = ReadElementDumpText(dump);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Count(), 2u);
  EXPECT_EQ(read->GetEntity(0)->ElementId, "");
  EXPECT_EQ(static_cast<const CmPolylineEntity&>(*read->GetEntity(0)).Vertices.size(), 2u);
  const auto& t = static_cast<const CmTextEntity&>(*read->GetEntity(1));
  EXPECT_EQ(t.TextString, "A");
  EXPECT_EQ(t.Origin.x, 5);
  EXPECT_DOUBLE_EQ(t.TextHeight, 1.0);  // the default: no size was written
}

TEST(ComElementRecord, RecordsOpenAndCloseAtTheirLevelWithTheFixedHeader) {
  ComElement cell = Element(2, "7");
  cell.components = {Element(3, "7")};
  std::string dump;
  AppendComElementRecord(dump, cell, 0, false);
  // rfind(prefix, 0) == 0 checks that the dump starts with the fixed head (level, Type, TypeName
  // "?", Props 0), followed by the cell's empty CellName value.
  EXPECT_EQ(dump.rfind("StartElement\n0\nType\n2\nTypeName\n?\nProps\n0\nCellName\n\n", 0), 0u) << dump;
  // The component's record sits at level 1 and closes right after its head, since nothing but
  // type, id and look is set on it.
  EXPECT_NE(dump.find("StartElement\n1\nType\n3\nTypeName\n?\nProps\n0\nEndElement\n1\n"), std::string::npos) << dump;
  EXPECT_TRUE(dump.ends_with("EndElement\n0\n")) << dump;
}

}  // namespace
}  // namespace velmora
