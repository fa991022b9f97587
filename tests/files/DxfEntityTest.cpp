// Every entity a survey drawing holds, transformed 2000/7 -> 1992 and back on a
// small hand-written drawing (tests/data/files/entities_2000_7.dxf). Expected
// values are PROJ's: cs2cs -f %.6f EPSG:2178 EPSG:2180, northing easting.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "BuiltInTransform.h"
#include "common/Numbers.h"
#include "files/DxfFile.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Grid points of the fixture (2000/7 easting x, northing y) and their 1992 images by PROJ.
struct Image {
  // Stored north first, the order the reference tool prints them. The checks below read group 10
  // (x) as east and group 20 (y) as north.
  double north, east;
};
// A fixture grid point and its expected image. The comment on each line gives the point in the
// fixture's own coordinates.
constexpr Image kA{461499.989097, 637344.828675};         // x 7500100, y 5763200
constexpr Image kP2{461511.356293, 637394.515218};        // x 7500150, y 5763210
constexpr Image kP3{461550.500574, 637363.438387};        // x 7500120, y 5763250
constexpr Image kS{461505.260227, 637354.683490};         // x 7500110, y 5763205
constexpr Image kANorth{461509.981401, 637344.553697};    // 10 m north of A
constexpr Image kAEllipse{461510.806336, 637374.530608};  // A + (30, 10)
constexpr Image kSPlus68{461506.076110, 637355.261030};   // S + (0.6, 0.8)
constexpr Image kSPlus10{461505.287725, 637355.682720};   // S + (1, 0)
constexpr Image kAPlus68{461500.804980, 637345.406215};   // A + (0.6, 0.8)
constexpr Image kAPlus10{461500.016595, 637345.827906};   // A + (1, 0)

// 1e-5 m is 10 micrometres, ten times the resolution of the six-decimal reference values.
constexpr double kPointTolerance = 1e-5;  // metres
// Degrees: the rotation from PROJ's rounded micrometres over 10 m, and taken
// at the entity's own point (up to 50 m from A), is good to about 1e-5.
constexpr double kAngleTolerance = 5e-5;
// Tolerance for the components of unit direction vectors.
constexpr double kDirectionTolerance = 1e-6;

// Grid rotation at A (from north towards east, degrees) and local scale.
double Rotation() {
  // Maps a 10 m step north of A and takes the angle of its image from north towards east, in
  // degrees. From the values above this is about -1.58. Angles that DXF measures counter-clockwise
  // from east are expected lowered by it.
  return std::atan2(kANorth.east - kA.east, kANorth.north - kA.north) * 180 / std::numbers::pi;
}
// Length of that image over 10 m: about 0.9996. Radii and lengths are expected multiplied by it.
double Scale() { return std::hypot(kANorth.east - kA.east, kANorth.north - kA.north) / 10; }
// A DXF direction at `degrees` (from east towards north) after the grid rotation.
double TurnedX(double degrees) { return std::cos((degrees - Rotation()) * std::numbers::pi / 180); }
double TurnedY(double degrees) { return std::sin((degrees - Rotation()) * std::numbers::pi / 180); }
// About 36.87 degrees, the angle from east of the vector (0.8, 0.6).
const double kDirection68 = std::atan2(0.6, 0.8) * 180 / std::numbers::pi;  // the fixture's (0.8, 0.6)

// One DXF group as read back: its code and its value line, unparsed.
struct Group {
  int code;
  std::string value;
};
// An entity named by its group 0 value, with every group up to the next group 0.
struct Entity {
  std::string name;
  std::vector<Group> groups;
};

// The entities of a section ("ENTITIES" or "BLOCKS"), as read back.
std::vector<Entity> ReadSection(const std::string& dxf, const std::string& section) {
  // Splits on LF and drops a trailing CR, so files with either line end read alike.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < dxf.size()) {
    std::size_t end = dxf.find('\n', start);
    if (end == std::string::npos) end = dxf.size();
    std::string line = dxf.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  std::vector<Entity> entities;
  bool inside = false;
  // Lines are taken in pairs, code then value. An odd final line is ignored.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const int code = DxfGroupCode(lines[i]);
    const std::string& value = lines[i + 1];
    if (code == 2 && value == section) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (code == 0 && value == "ENDSEC") break;
    // Each group 0 starts a new entry, so BLOCK and ENDBLK records also appear as entities. Groups
    // before the first one are dropped.
    if (code == 0) {
      entities.push_back({value, {}});
    } else if (!entities.empty()) {
      entities.back().groups.push_back({code, value});
    }
  }
  return entities;
}

// Returns the value of the occurrence-th group with the given code in the ordinal-th entity named
// `name`. It gives nullopt if that entity or group does not exist.
std::optional<std::string> Find(const std::vector<Entity>& entities, const std::string& name, int ordinal, int code,
                                 int occurrence) {
  for (const Entity& entity : entities) {
    // The short-circuit means `ordinal` is only counted down for entities of the right name.
    if (entity.name != name || ordinal-- > 0) continue;
    for (const Group& group : entity.groups) {
      if (group.code == code && occurrence-- == 0) return group.value;
    }
    // The search ends at the matching entity even when its groups lack the code; later entities
    // are never tried.
    return std::nullopt;
  }
  return std::nullopt;
}

std::string Fixture() { return test::ReadFile(fs::path(VELMORA_TEST_DATA) / "files" / "entities_2000_7.dxf"); }

// Runs the file transformer over an in-memory copy. The result is reported through `result`, and
// the whole output text is returned.
std::string Transform(const std::string& bytes, PointTransform& transform, FileTransformResult& result) {
  MemorySource source(bytes);
  LineReader reader(source);
  StringSink sink;
  result = TransformDxfStream(reader, sink, transform);
  return sink.text;
}

// A group that must parse to `value` within `tolerance`. `what` is printed on failure.
struct Expected {
  const char* entity;
  int ordinal;     // the n-th entity of that name
  int code;
  int occurrence;  // the n-th group of that code in it
  double value;
  double tolerance;
  const char* what;
};

// A group whose text must come back exactly, down to its number of decimals.
struct Kept {
  const char* entity;
  int ordinal;
  int code;
  int occurrence;
  const char* text;
  const char* what;
};

// Each test starts from the fixture transformed forward once, with its entities already split out.
class DxfEntities : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loaded is false if either system failed to load. The ASSERT ends the test before the
    // transform runs.
    ASSERT_TRUE(forward_.Loaded());
    output_ = Transform(Fixture(), forward_, result_);
    ASSERT_TRUE(result_.ok) << result_.error;
    entities_ = ReadSection(output_, "ENTITIES");
  }
  test::BuiltInTransform forward_{"2000/7", "1992", test::kWindow2000Zone7};
  FileTransformResult result_;
  std::string output_;
  std::vector<Entity> entities_;
};

TEST_F(DxfEntities, EachGroupIsReadAsTheDxfReferenceDefinesIt) {
  // Sign patterns below: ordinary angles are lowered by r. Mirrored entities, whose frame x points
  // west, get a negated x and angles raised by r. Lengths are scaled by s.
  const double r = Rotation(), s = Scale();
  const std::vector<Expected> cases = {
      {"POINT", 0, 10, 0, kA.east, kPointTolerance, "world point"},
      {"POINT", 0, 20, 0, kA.north, kPointTolerance, "world point"},
      {"LINE", 0, 11, 0, kP2.east, kPointTolerance, "end point"},
      {"LINE", 0, 21, 0, kP2.north, kPointTolerance, "end point"},
      {"CIRCLE", 0, 40, 0, 5 * s, kPointTolerance, "radius times the local scale"},
      {"ARC", 0, 50, 0, 0 - r, kAngleTolerance, "a start angle of 0 turns with the end"},
      {"ARC", 0, 51, 0, 90 - r, kAngleTolerance, "end angle"},
      {"ARC", 1, 10, 0, -kA.east, kPointTolerance, "mirrored arc: its frame's x is west"},
      {"ARC", 1, 20, 0, kA.north, kPointTolerance, "mirrored arc centre"},
      {"ARC", 1, 50, 0, 30 + r, kAngleTolerance, "mirrored arc: angles turn the other way"},
      {"ARC", 1, 51, 0, 120 + r, kAngleTolerance, "mirrored arc end angle"},
      {"LWPOLYLINE", 0, 10, 1, -kP2.east, kPointTolerance, "mirrored polyline vertex"},
      {"LWPOLYLINE", 0, 20, 1, kP2.north, kPointTolerance, "mirrored polyline vertex"},
      {"LWPOLYLINE", 1, 10, 2, kP3.east, kPointTolerance, "polyline vertex"},
      {"ELLIPSE", 0, 11, 0, kAEllipse.east - kA.east, kPointTolerance, "major axis: a vector from the centre"},
      {"ELLIPSE", 0, 21, 0, kAEllipse.north - kA.north, kPointTolerance, "major axis"},
      {"TEXT", 1, 50, 0, 45 - r, kAngleTolerance, "rotated text"},
      {"TEXT", 1, 11, 0, kP2.east, kPointTolerance, "alignment point"},
      {"ATTRIB", 0, 11, 0, kP3.east, kPointTolerance, "attribute alignment point"},
      {"ATTRIB", 0, 21, 0, kP3.north, kPointTolerance, "attribute alignment point"},
      {"ATTRIB", 0, 50, 0, 30 - r, kAngleTolerance, "attribute rotation"},
      {"MTEXT", 0, 11, 0, TurnedX(kDirection68), kDirectionTolerance, "MTEXT direction: a vector, turned"},
      {"MTEXT", 0, 21, 0, TurnedY(kDirection68), kDirectionTolerance, "MTEXT direction"},
      {"MTEXT", 2, 50, 0, 30 - r, kAngleTolerance, "MTEXT rotation in degrees"},
      {"MTEXT", 2, 11, 0, kA.east, kPointTolerance, "embedded object: insertion point"},
      {"MTEXT", 2, 21, 0, kA.north, kPointTolerance, "embedded object: insertion point"},
      {"HATCH", 0, 10, 1, kA.east, kPointTolerance, "line edge start"},
      {"HATCH", 0, 11, 0, kP2.east, kPointTolerance, "line edge end: a point"},
      {"HATCH", 0, 21, 0, kP2.north, kPointTolerance, "line edge end: a point"},
      {"HATCH", 0, 40, 0, 5 * s, kPointTolerance, "arc edge radius"},
      {"HATCH", 0, 50, 0, 0 - r, kAngleTolerance, "arc edge start angle"},
      {"HATCH", 0, 51, 0, 90 - r, kAngleTolerance, "arc edge end angle"},
      {"HATCH", 0, 50, 1, 270 + r, kAngleTolerance, "clockwise arc edge: angles stored clockwise"},
      {"HATCH", 0, 51, 1, 360 + r, kAngleTolerance, "clockwise arc edge"},
      {"HATCH", 0, 10, 4, kA.east, kPointTolerance, "ellipse edge centre"},
      {"HATCH", 0, 11, 1, kAEllipse.east - kA.east, kPointTolerance, "ellipse edge major axis: a vector"},
      {"HATCH", 0, 21, 1, kAEllipse.north - kA.north, kPointTolerance, "ellipse edge major axis"},
      {"HATCH", 0, 10, 8, kS.east, kPointTolerance, "spline edge control point"},
      {"HATCH", 0, 12, 0, kSPlus68.east - kS.east, kPointTolerance, "spline edge start tangent: a vector"},
      {"HATCH", 0, 22, 0, kSPlus68.north - kS.north, kPointTolerance, "spline edge start tangent"},
      {"HATCH", 0, 13, 0, kSPlus10.east - kS.east, kPointTolerance, "spline edge end tangent"},
      {"HATCH", 0, 10, 10, kP2.east, kPointTolerance, "polyline boundary vertex"},
      {"HATCH", 0, 20, 10, kP2.north, kPointTolerance, "polyline boundary vertex"},
      {"HATCH", 0, 10, 12, kS.east, kPointTolerance, "seed point"},
      {"HATCH", 0, 20, 12, kS.north, kPointTolerance, "seed point"},
      {"DIMENSION", 0, 10, 0, kP3.east, kPointTolerance, "definition point"},
      {"DIMENSION", 0, 11, 0, kP2.east, kPointTolerance, "text middle"},
      {"DIMENSION", 0, 13, 0, kA.east, kPointTolerance, "extension line origin"},
      {"DIMENSION", 0, 24, 0, kP2.north, kPointTolerance, "extension line origin"},
      {"DIMENSION", 0, 50, 0, 0 - r, kAngleTolerance, "rotated dimension: its angle turns, 0 too"},
      {"DIMENSION", 1, 15, 0, kS.east, kPointTolerance, "angular dimension vertex"},
      {"DIMENSION", 1, 16, 0, kP3.east, kPointTolerance, "angular dimension arc point"},
      {"DIMENSION", 1, 26, 0, kP3.north, kPointTolerance, "angular dimension arc point"},
      {"DIMENSION", 2, 15, 0, kP3.east, kPointTolerance, "radial dimension chord point"},
      {"DIMENSION", 2, 40, 0, 2 * s, kPointTolerance, "radial dimension leader length"},
      {"SPLINE", 0, 12, 0, kAPlus68.east - kA.east, kPointTolerance, "start tangent: a vector"},
      {"SPLINE", 0, 22, 0, kAPlus68.north - kA.north, kPointTolerance, "start tangent"},
      {"SPLINE", 0, 13, 0, kAPlus10.east - kA.east, kPointTolerance, "end tangent"},
      {"SPLINE", 0, 23, 0, kAPlus10.north - kA.north, kPointTolerance, "end tangent"},
      {"SPLINE", 0, 10, 3, kS.east, kPointTolerance, "control point"},
      {"VERTEX", 1, 10, 0, kP2.east, kPointTolerance, "2D polyline vertex"},
      {"SOLID", 0, 13, 0, kS.east, kPointTolerance, "fourth corner"},
      {"3DFACE", 0, 22, 0, kP3.north, kPointTolerance, "third corner"},
      {"XLINE", 0, 11, 0, TurnedX(kDirection68), kDirectionTolerance, "direction"},
      {"XLINE", 0, 21, 0, TurnedY(kDirection68), kDirectionTolerance, "direction"},
      {"LEADER", 0, 10, 1, kP2.east, kPointTolerance, "vertex"},
      {"LEADER", 0, 211, 0, TurnedX(0), kDirectionTolerance, "horizontal direction"},
      {"LEADER", 0, 221, 0, TurnedY(0), kDirectionTolerance, "horizontal direction"},
      {"MULTILEADER", 0, 10, 0, kP2.east, kPointTolerance, "content base point"},
      {"MULTILEADER", 0, 12, 0, kP2.east, kPointTolerance, "text location"},
      {"MULTILEADER", 0, 10, 1, kP3.east, kPointTolerance, "last leader point"},
      {"MULTILEADER", 0, 11, 1, TurnedX(0), kDirectionTolerance, "dogleg direction"},
      {"MULTILEADER", 0, 40, 1, 2 * s, kPointTolerance, "dogleg length"},
      {"MULTILEADER", 0, 10, 2, kA.east, kPointTolerance, "leader line vertex"},
      {"MULTILEADER", 0, 20, 2, kA.north, kPointTolerance, "leader line vertex"},
  };
  // ASSERT stops at the first missing group, since later lookups would then be off against the
  // same layout.
  for (const Expected& c : cases) {
    const auto text = Find(entities_, c.entity, c.ordinal, c.code, c.occurrence);
    ASSERT_TRUE(text.has_value()) << c.entity << " " << c.code << ": " << c.what;
    // The printed message names entity, ordinal, code and occurrence, so a failure points at one
    // group.
    EXPECT_NEAR(static_cast<double>(ParseNumber(*text)), c.value, c.tolerance)
        << c.entity << " #" << c.ordinal << " group " << c.code << "/" << c.occurrence << ": " << c.what;
  }
}

TEST_F(DxfEntities, SheetValuesLabelsAndShapeDataStayAsRead) {
  // Compared as text: a kept value must not even be reformatted.
  const std::vector<Kept> cases = {
      {"POINT", 0, 30, 0, "210.500000", "heights are never changed"},
      {"TEXT", 0, 50, 0, "0.00000000", "an upright text stays upright"},
      {"INSERT", 0, 50, 0, "0.00000000", "an unrotated symbol stays so"},
      {"INSERT", 0, 41, 0, "1.5", "scale factors"},
      {"MTEXT", 1, 11, 0, "1.000000", "a text written along x stays so"},
      {"MTEXT", 1, 21, 0, "0.000000", "a text written along x stays so"},
      {"MTEXT", 2, 50, 1, "120.000000", "column heights after group 75"},
      {"MTEXT", 2, 10, 1, "1.000000", "embedded object: direction along x"},
      {"ELLIPSE", 0, 42, 0, "6.283185307179586", "end parameter"},
      {"HATCH", 0, 10, 0, "0.000000", "elevation point"},
      {"HATCH", 0, 50, 2, "0.00000000", "ellipse edge angles are measured from its axis"},
      {"HATCH", 0, 51, 2, "180.00000000", "ellipse edge angles are measured from its axis"},
      {"HATCH", 0, 40, 2, "0.5", "ellipse edge axis ratio"},
      {"HATCH", 0, 40, 3, "0", "spline knots are no radius"},
      {"HATCH", 0, 52, 0, "30.00000000", "pattern angle"},
      {"DIMENSION", 0, 12, 0, "0", "a point 0, 0 is written as 0"},
      {"POLYLINE", 0, 10, 0, "0.000000", "the elevation point of a polyline"},
      {"MULTILEADER", 0, 13, 0, "1.000000", "a text along x stays so"},
      {"MULTILEADER", 0, 11, 0, "0.000000", "text normal"},
      {"MULTILEADER", 0, 10, 3, "1.000000", "block content scale"},
      {"LINE", 1, 10, 0, "10.000000", "paper space"},
      {"LINE", 1, 21, 0, "150.000000", "paper space"},
      {"VIEWPORT", 0, 12, 0, "7500100.000000", "viewport"},
      {"VIEWPORT", 0, 17, 0, "7500100.000000", "viewport"},
  };
  for (const Kept& c : cases) {
    const auto text = Find(entities_, c.entity, c.ordinal, c.code, c.occurrence);
    ASSERT_TRUE(text.has_value()) << c.entity << " " << c.code << ": " << c.what;
    EXPECT_EQ(*text, c.text) << c.entity << " #" << c.ordinal << " group " << c.code << "/" << c.occurrence << ": "
                             << c.what;
  }
  // Every point of the fixture was transformed; none was left.
  EXPECT_EQ(result_.pointsLeft, 0u);
}

// The block that draws a dimension holds world coordinates; other blocks are
// drawn in their own coordinates and stay.
TEST_F(DxfEntities, DimensionBlocksMoveWithTheirDimensions) {
  // Blocks are read from the same output as the entities; only the block of a dimension is
  // expected to move.
  const std::vector<Entity> blocks = ReadSection(output_, "BLOCKS");
  // BLOCK ZNAK, CIRCLE, ENDBLK, BLOCK *D1, LINE, MTEXT, INSERT, ENDBLK.
  ASSERT_EQ(blocks.size(), 8u);
  // The symbol block's circle centre and the dimension block's base point stay at 0.
  EXPECT_EQ(Find(blocks, "CIRCLE", 0, 10, 0), "0.000000");
  EXPECT_EQ(Find(blocks, "BLOCK", 1, 10, 0), "0.000000");
  EXPECT_NEAR(static_cast<double>(ParseNumber(*Find(blocks, "LINE", 0, 10, 0))), kA.east, kPointTolerance);
  EXPECT_NEAR(static_cast<double>(ParseNumber(*Find(blocks, "LINE", 0, 21, 0))), kP2.north, kPointTolerance);
  // The MTEXT angle inside the dimension block is expected turned by the grid rotation, like
  // angles in model space.
  EXPECT_NEAR(static_cast<double>(ParseNumber(*Find(blocks, "MTEXT", 0, 50, 0))), 11.30993247 - Rotation(),
              kAngleTolerance);
  // The dimension's arrow turns with it, from 0 too.
  EXPECT_NEAR(static_cast<double>(ParseNumber(*Find(blocks, "INSERT", 0, 50, 0))), 0 - Rotation(), kAngleTolerance);
  // The header's extents stay.
  EXPECT_NE(output_.find("$EXTMIN\r\n 10\r\n7500100.000000\r\n"), std::string::npos);
}

// There and back: each number within 1 mm (angles 1e-6 degree), group by group.
void ExpectRoundTrip(const std::string& original, const std::string& there, const FileTransformResult& forward) {
  // The return trip uses the 1992 catalogue window so the forward results are recognized as
  // points.
  test::BuiltInTransform back("1992", "2000/7", test::kWindow1992);
  ASSERT_TRUE(back.Loaded());
  FileTransformResult home;
  const std::string returned = Transform(there, back, home);
  ASSERT_TRUE(home.ok) << home.error;
  // The same number of points must be transformed both ways, with none left.
  EXPECT_EQ(home.pointsTransformed, forward.pointsTransformed);
  EXPECT_EQ(home.pointsLeft, 0u);
  for (const char* section : {"BLOCKS", "ENTITIES"}) {
    const std::vector<Entity> before = ReadSection(original, section);
    const std::vector<Entity> after = ReadSection(returned, section);
    // Entity counts and group codes must match one to one; only values may differ.
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t e = 0; e < before.size(); ++e) {
      ASSERT_EQ(before[e].groups.size(), after[e].groups.size()) << before[e].name;
      for (std::size_t g = 0; g < before[e].groups.size(); ++g) {
        const Group& a = before[e].groups[g];
        const Group& b = after[e].groups[g];
        ASSERT_EQ(a.code, b.code) << before[e].name;
        // Identical text is skipped, so names, layers and other text never reach ParseNumber.
        if (a.value == b.value) continue;
        // Group codes 50 to 58 are treated as angles and held to 1e-6 degree, not 1 mm.
        const bool angle = a.code >= 50 && a.code <= 58;
        EXPECT_NEAR(static_cast<double>(ParseNumber(a.value)), static_cast<double>(ParseNumber(b.value)),
                    angle ? 1e-6 : 1e-3)
            << section << " " << before[e].name << " #" << e << " group " << a.code;
      }
    }
  }
}

TEST_F(DxfEntities, EveryEntityKindComesBackWithin1Millimetre) { ExpectRoundTrip(Fixture(), output_, result_); }

// A plan written by another program (ezdxf, R2018: handles, layouts, rendered
// dimension blocks, embedded MTEXT columns, a multileader; see its script).
TEST(DxfDrawings, APlanWrittenByAnotherProgramComesBackWithin1Millimetre) {
  // An empty string here would mean the file was not read, so nothing below would test anything.
  const std::string original = test::ReadFile(fs::path(VELMORA_TEST_DATA) / "files" / "ezdxf_plan_2000_7.dxf");
  ASSERT_FALSE(original.empty());
  test::BuiltInTransform forward("2000/7", "1992", test::kWindow2000Zone7);
  FileTransformResult there;
  const std::string in1992 = Transform(original, forward, there);
  ASSERT_TRUE(there.ok) << there.error;
  EXPECT_EQ(there.pointsLeft, 0u);
  // More than 100 points makes sure the drawing's geometry really went through the transform.
  EXPECT_GT(there.pointsTransformed, 100u);
  // The sheet (paper space) stays in millimetres.
  const std::vector<Entity> entities = ReadSection(in1992, "ENTITIES");
  std::size_t sheetEntities = 0;
  for (const Entity& entity : entities) {
    bool onSheet = false;
    // Group 67 with value 1 marks an entity as paper space.
    for (const Group& g : entity.groups) onSheet = onSheet || (g.code == 67 && g.value == "1");
    if (!onSheet) continue;
    ++sheetEntities;
    for (const Group& g : entity.groups) {
      if (g.code == 10 || g.code == 20) {
        // Sheet coordinates stay below 1000, far from the grid values in the millions.
        EXPECT_LT(static_cast<double>(ParseNumber(g.value)), 1000) << entity.name;
      }
    }
  }
  // Exactly two sheet entities are expected, so the check above is known to have run.
  EXPECT_EQ(sheetEntities, 2u);
  // The same group-by-group return check as for the hand-written fixture.
  ExpectRoundTrip(original, in1992, there);
}

}  // namespace
}  // namespace velmora
