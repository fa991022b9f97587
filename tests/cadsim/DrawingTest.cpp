// The simulator's drawing: DXF read through dxflib, written back without losing
// precision at grid coordinates, and the rigid changes the link asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Drawing.h"
#include "DxfFile.h"
#include "support/TestFolders.h"

namespace cadsim {
namespace {

// Loads the sample DXF into a Drawing through LoadDxf and checks the entities, blocks and fields
// it yields. It also checks that SaveDxf followed by LoadDxf keeps grid-sized coordinates to
// within 1e-8, and that bad input leaves an already loaded drawing as it was. Move, Rotate, Scale
// and Nearest are tested by handle. Entities sit in one list in file order, with attributes and
// SEQEND following their INSERT, while MainEntities gives the indices of the rest.
const std::string kSample = std::string(VELMORA_TEST_DATA) + "/cadsim/sample.dxf";

// Returns the first entity of the given type in drawing order; throwing when there is none turns a
// missing type into a test failure instead of a dangling reference.
const Entity& OfType(const Drawing& d, const std::string& type) {
  for (const Entity& e : d.entities) {
    if (e.type == type) return e;
  }
  throw std::runtime_error("no " + type);
}

TEST(CadsimDrawing, ReadsEveryKindOfEntityOfTheSample) {
  Drawing d;
  ASSERT_TRUE(LoadDxf(kSample, d).ok);
  std::vector<std::string> types;
  for (const Entity& e : d.entities) types.push_back(e.type);
  // ATTRIB and SEQEND follow their INSERT in the list, in file order.
  EXPECT_EQ(types, (std::vector<std::string>{"LINE", "LWPOLYLINE", "ARC", "CIRCLE", "TEXT", "INSERT",
                                             "ATTRIB", "SEQEND", "POINT", "IMAGE"}));
  const Entity& line = OfType(d, "LINE");
  EXPECT_EQ(line.layer, "ROADS");
  EXPECT_EQ(line.color, 1);
  EXPECT_DOUBLE_EQ(line.points[0].x, 5600100.125);
  EXPECT_DOUBLE_EQ(line.points[1].y, 7500150.75);
  EXPECT_EQ(line.xdataApp, "ZELMAT");
  EXPECT_EQ(line.xdataTexts, std::vector<std::string>{"road 7"});
  const Entity& poly = OfType(d, "LWPOLYLINE");
  EXPECT_TRUE(poly.closed);
  ASSERT_EQ(poly.points.size(), 3u);
  EXPECT_DOUBLE_EQ(poly.points[0].bulge, 0.5);
  const Entity& arc = OfType(d, "ARC");
  // Angles are held in radians.
  EXPECT_NEAR(arc.endAngle, std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(OfType(d, "TEXT").rotation, std::numbers::pi / 6, 1e-12);
  const Entity& insert = OfType(d, "INSERT");
  EXPECT_EQ(insert.name, "PKT");
  EXPECT_TRUE(insert.hasAttributes);
  EXPECT_NEAR(insert.rotation, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(OfType(d, "ATTRIB").text, "12");
  EXPECT_EQ(OfType(d, "IMAGE").name, "ortho.tif");
  ASSERT_EQ(d.blocks.size(), 1u);
  EXPECT_EQ(d.blocks[0].entities.size(), 1u);  // the circle; dxflib drops ATTDEF
}

TEST(CadsimDrawing, SavesAndReadsBackWithFullPrecision) {
  Drawing d;
  ASSERT_TRUE(LoadDxf(kSample, d).ok);
  // a sub-millimetre move at 7,500,000 m must survive the round trip
  for (int index : d.MainEntities()) d.Move(d.entities[index].handle, {0, 0, 0}, {0.0004, -0.0007, 0});
  const std::string path = (velmora::test::MakeScratchFolder("dxf") / "out.dxf").string();
  ASSERT_TRUE(SaveDxf(path, d).ok);
  Drawing back;
  ASSERT_TRUE(LoadDxf(path, back).ok);
  const Entity& a = OfType(d, "LINE");
  const Entity& b = OfType(back, "LINE");
  EXPECT_NEAR(b.points[0].x, a.points[0].x, 1e-8);
  EXPECT_NEAR(b.points[1].y, a.points[1].y, 1e-8);
  EXPECT_NEAR(OfType(back, "POINT").points[0].z, 101.5, 1e-12);
  EXPECT_NEAR(OfType(back, "LWPOLYLINE").points[0].bulge, 0.5, 1e-12);
  EXPECT_NEAR(OfType(back, "ARC").endAngle, OfType(d, "ARC").endAngle, 1e-12);
  EXPECT_NEAR(OfType(back, "TEXT").rotation, OfType(d, "TEXT").rotation, 1e-12);
  EXPECT_NEAR(OfType(back, "INSERT").rotation, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(OfType(back, "IMAGE").name, "ortho.tif");
  EXPECT_EQ(back.blocks.size(), 1u);
}

TEST(CadsimDrawing, RefusesMissingAndBrokenFilesAndLeavesTheDrawing) {
  Drawing d;
  ASSERT_TRUE(LoadDxf(kSample, d).ok);
  const auto folder = velmora::test::MakeScratchFolder("bad");
  EXPECT_FALSE(LoadDxf((folder / "missing.dxf").string(), d).ok);
  // not drawings: dxflib alone would read them as empty ones
  for (const char* text : {"", "\n  \n", "not a design file\n", "SECTION\n  0\n"}) {
    EXPECT_FALSE(LoadDxf(velmora::test::WriteFile(folder / "text.dxf", text).string(), d).ok) << text;
  }
  // After every failed load, the drawing still holds its eight main entities: the sample's ten
  // less ATTRIB and SEQEND.
  EXPECT_EQ(d.MainEntities().size(), 8u);
  // a leading comment or blanks are still a drawing
  EXPECT_TRUE(LoadDxf(velmora::test::WriteFile(folder / "comment.dxf", "999\nnote\n  0\nEOF\n").string(), d).ok);
  // Saving does not create missing folders, so this path fails.
  EXPECT_FALSE(SaveDxf((folder / "no/such/folder/x.dxf").string(), d).ok);
}

TEST(CadsimDrawing, MovesRotatesAndScalesAnEntityWithItsAttributes) {
  Drawing d;
  ASSERT_TRUE(LoadDxf(kSample, d).ok);
  const std::string insert = OfType(d, "INSERT").handle;
  // A quarter turn counter-clockwise maps an offset (dx, dy) to (-dy, dx). The attribute, 0.6
  // right of and 0.6 above the centre before the turn, ends 0.6 left and 0.6 above, and the
  // insert's rotation goes from π/2 to π.
  ASSERT_TRUE(d.Rotate(insert, {5600080, 7500080, 0}, std::numbers::pi / 2));
  const Entity& attrib = OfType(d, "ATTRIB");
  EXPECT_NEAR(attrib.points[0].x, 5600080 - 0.6, 1e-9);
  EXPECT_NEAR(attrib.points[0].y, 7500080 + 0.6, 1e-9);
  EXPECT_NEAR(OfType(d, "INSERT").rotation, std::numbers::pi, 1e-12);
  ASSERT_TRUE(d.Scale(OfType(d, "CIRCLE").handle, {5600060, 7500060, 0}, 2));
  // Scaling by 2 doubles the sample circle's radius from 2.5.
  EXPECT_DOUBLE_EQ(OfType(d, "CIRCLE").radius, 5);
  EXPECT_FALSE(d.Move(attrib.handle, {}, {1, 1, 0}));  // only through its insert
  EXPECT_FALSE(d.Move("FFFFF", {}, {1, 1, 0}));
  // Nearest takes a point and a tolerance and returns an optional handle; this point lies within 1
  // of the sample line.
  EXPECT_EQ(d.Nearest(5600150, 7500125.1, 1).value_or(""), OfType(d, "LINE").handle);
}

}  // namespace
}  // namespace cadsim
