// Reading the element dump of the MicroStation macro and object-model walk.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing/ElementDump.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

// One record: the fixed head (level, Type, TypeName, Props), then `body`
// (key and value lines, each ending in "\n"), then nested records.
std::string Record(int level, int type, int props, const std::string& body,
                   const std::vector<std::string>& components = {}) {
  // TypeName is always "Something", so no test depends on it; level, type and properties are
  // written with std::to_string as plain integers.
  std::string text = "StartElement\n" + std::to_string(level) + "\nType\n" + std::to_string(type) +
                     "\nTypeName\nSomething\nProps\n" + std::to_string(props) + "\n" + body;
  // Component records follow the body and come before EndElement, so nesting shows both by
  // position and by each record's own level number.
  for (const std::string& c : components) text += c;
  return text + "EndElement\n" + std::to_string(level) + "\n";
}

// std::to_string writes six decimals, so 5.00005 and 5.0002 survive as text, while values with
// more digits are rounded before the reader sees them.
std::string Vertex(double x, double y, double z = 0) {
  return "Vertex\n" + std::to_string(x) + "\n" + std::to_string(y) + "\n" + std::to_string(z) + "\n";
}

// The tests expect FilePos 1024 as the ElementId, LevelName Drogi, Color 5 and Style Kreski as the
// LineStyle of whatever entity carries these keys.
const std::string kHeaderKeys =
    "FilePos\n 1024\nSize\n 40\nClass\n 0\nGGroup\n 0\nLevel\n 3\nLevelCode\n 12\nLevelName\nDrogi\nColor\n 5\n"
    "Wt\n 1\nStyle\nKreski\nCplx\n 0\n";

// On a null dump or a wrong kind it records a failure and returns a static default-constructed T,
// so the caller's checks run on an empty object instead of dereferencing null or miscasting.
template <typename T>
const T& Only(const std::unique_ptr<CmEntities>& dump, CmKind kind) {
  static const T none{};
  EXPECT_NE(dump, nullptr);
  if (!dump) return none;
  EXPECT_EQ(dump->Count(), 1u);
  EXPECT_EQ(dump->GetEntity(0)->Kind(), kind);
  if (dump->GetEntity(0)->Kind() != kind) return none;
  return static_cast<const T&>(*dump->GetEntity(0));
}

TEST(ElementDump, LinesAndShapes) {
  struct Case {
    const char* name;
    int type;
    std::string vertices;
    CmKind kind;
    std::size_t count;
    bool closed;
  };
  // PtCount is 4 in every case, yet each count follows the Vertex lines. A shape repeating its
  // first vertex drops it and is closed; a three-vertex shape ending on its start stays open with
  // all three; a line string ending on its start keeps four and stays open.
  const Case cases[] = {
      {"shape repeating its first vertex", 6, Vertex(0, 0) + Vertex(1, 0) + Vertex(1, 1) + Vertex(0, 0),
       CmKind::Polyline, 3, true},
      {"shape of three vertices", 6, Vertex(0, 0) + Vertex(1, 0) + Vertex(0, 0), CmKind::Polyline, 3, false},
      {"line string", 4, Vertex(0, 0) + Vertex(1, 0) + Vertex(1, 1) + Vertex(0, 0), CmKind::Polyline, 4, false},
      {"line 0.0002 long", 3, Vertex(5, 5) + Vertex(5.0002, 5), CmKind::Polyline, 2, false},
      {"line 0.00005 long: a point", 3, Vertex(5, 5, 1) + Vertex(5, 5.00005, 1), CmKind::Symbol, 0, false},
  };
  for (const Case& c : cases) {
    // Every case carries the header keys, so the id, level and colour checks apply to lines and
    // point markers alike.
    const auto dump = ReadElementDumpText(Record(0, c.type, 0, kHeaderKeys + "PtCount\n 4\n" + c.vertices));
    ASSERT_NE(dump, nullptr) << c.name;
    const CmEntity& e = *dump->GetEntity(0);
    ASSERT_EQ(e.Kind(), c.kind) << c.name;
    EXPECT_EQ(e.ElementId, "1024") << c.name;
    EXPECT_EQ(e.LevelName, "Drogi") << c.name;
    EXPECT_EQ(e.Color, 5) << c.name;
    if (c.kind == CmKind::Polyline) {
      const auto& line = static_cast<const CmPolylineEntity&>(e);
      EXPECT_EQ(line.Vertices.size(), c.count) << c.name;
      EXPECT_EQ(line.Closed, c.closed) << c.name;
      EXPECT_EQ(line.LineStyle, "Kreski") << c.name;
    } else {
      const auto& marker = static_cast<const CmSymbolEntity&>(e);
      EXPECT_EQ(marker.SymbolName, "") << c.name;
      EXPECT_EQ(marker.Origin, (CadPoint3{5, 5, 1})) << c.name;
      EXPECT_EQ(marker.LineStyle, "Kreski") << c.name;
    }
  }
}

TEST(ElementDump, ArcsAndCircles) {
  // An identity matrix paired with a Rotation key of 0.2, reused for the arc and for the ellipse.
  const std::string rotation = "RotationMatrix\n1\n0\n0\n0\n1\n0\n0\n0\n1\nRotation\n 0.2\n";
  const auto arc = ReadElementDumpText(Record(0, 16, 0,
                                              kHeaderKeys + "Origin\n10\n20\n3\nPrimaryAxis\n 4\nSecondaryAxis\n 4\n"
                                                            "StartAngle\n 0.5\nSweepAngle\n 1.5\n" + rotation));
  const auto& a = Only<CmArcEntity>(arc, CmKind::Arc);
  // 0.3 is the written 0.5 less the Rotation value 0.2; the matrix here is the identity, so the
  // difference comes from the Rotation key.
  EXPECT_DOUBLE_EQ(a.StartAngle, 0.3);
  EXPECT_DOUBLE_EQ(a.SweepAngle, 1.5);
  EXPECT_EQ(a.Radius, 4);
  EXPECT_EQ(a.Centre, (CadPoint3{10, 20, 3}));

  // A sweep of 6.2832, just above 2π, with no SecondaryAxis reads as a circle whose radius is the
  // PrimaryAxis, and the header keys still carry into it.
  const auto full = ReadElementDumpText(
      Record(0, 16, 0, kHeaderKeys + "Origin\n10\n20\n3\nPrimaryAxis\n 4\nStartAngle\n 0\nSweepAngle\n 6.2832\n"));
  const auto& circle = Only<CmCircleEntity>(full, CmKind::Circle);
  EXPECT_EQ(circle.Centre, (CadPoint3{10, 20, 3}));
  EXPECT_EQ(circle.Radius, 4);
  EXPECT_EQ(circle.ElementId, "1024");
  EXPECT_EQ(circle.LineStyle, "Kreski");

  // Type 15 with no header keys also yields a circle, its radius taken from PrimaryAxis.
  const auto ellipse = ReadElementDumpText(Record(0, 15, 0, "Origin\n1\n2\n0\nPrimaryAxis\n 7\n" + rotation));
  EXPECT_EQ(Only<CmCircleEntity>(ellipse, CmKind::Circle).Radius, 7);
}

TEST(ElementDump, ComplexStringJoinsItsLineAndArcComponents) {
  // Line string (0,0)-(1,0), then an arc from (1,0) to (1,2) around (1,1):
  // start angle -pi/2, sweep pi (counter-clockwise).
  const double pi = std::acos(-1.0);
  // std::to_string rounds the angles to six decimals, so the arc's end lands only near (1, 2),
  // hence the 1e-6 tolerances.
  const std::string arcKeys = "Origin\n1\n1\n0\nPrimaryAxis\n1\nStartAngle\n" + std::to_string(-pi / 2) +
                              "\nSweepAngle\n" + std::to_string(pi) + "\n";
  // The type 12 record carries the header keys; its two components at level 1 become one polyarc
  // whose id comes from the outer record.
  const auto dump = ReadElementDumpText(
      Record(0, 12, 0, kHeaderKeys, {Record(1, 4, 0, Vertex(0, 0) + Vertex(1, 0)), Record(1, 16, 0, arcKeys)}));
  const auto& polyarc = Only<CmPolyarcEntity>(dump, CmKind::Polyarc);
  ASSERT_EQ(polyarc.Vertices.size(), 3u);
  EXPECT_EQ(polyarc.Vertices[0], (CadPoint3{0, 0, 0}));
  EXPECT_NEAR(polyarc.Vertices[2].x, 1, 1e-6);
  EXPECT_NEAR(polyarc.Vertices[2].y, 2, 1e-6);
  // One bulge per vertex: 0 on the straight segment, 1 on the half circle (tan of a quarter of the
  // sweep π), and 0 after the last vertex.
  ASSERT_EQ(polyarc.Bulges.size(), 3u);
  EXPECT_EQ(polyarc.Bulges[0], 0);
  EXPECT_NEAR(polyarc.Bulges[1], 1, 1e-6);
  EXPECT_EQ(polyarc.Bulges[2], 0);
  EXPECT_EQ(polyarc.ElementId, "1024");
}

TEST(ElementDump, AnonymousCellOfTouchingLinesBecomesOnePolyline) {
  // The two line strings meet at (1, 0) and differ in level, colour and style; the joined polyline
  // takes the first one's look.
  const std::string first = "FilePos\n 2000\nLevelName\nGranice\nColor\n 7\nStyle\n0\n" + Vertex(0, 0) + Vertex(1, 0);
  const std::string second = "FilePos\n 2100\nLevelName\nInne\nColor\n 9\nStyle\n3\n" + Vertex(1, 0) + Vertex(1, 1);
  // Type 2 with properties 128 is the anonymous cell of this test's name; its own level and colour
  // do not reach the result.
  const auto dump = ReadElementDumpText(Record(0, 2, 128, "FilePos\n 1900\nLevelName\nKomorka\nColor\n 1\n",
                                               {Record(1, 4, 0, first), Record(1, 4, 0, second)}));
  const auto& line = Only<CmPolylineEntity>(dump, CmKind::Polyline);
  EXPECT_EQ(line.Vertices.size(), 3u);
  EXPECT_EQ(line.LevelName, "Granice");
  EXPECT_EQ(line.Color, 7);
  EXPECT_EQ(line.LineStyle, "0");
  EXPECT_EQ(line.ElementId, "1900");  // the cell's identity stays with what replaces it

  // Components that do not join: the group stays, holding both.
  const auto apart = ReadElementDumpText(Record(0, 2, 128, "",
      {Record(1, 4, 0, Vertex(0, 0) + Vertex(1, 0)), Record(1, 4, 0, Vertex(5, 0) + Vertex(6, 0))}));
  // The group is itself an entity of kind Group, which Only casts to CmEntities to count its two
  // unjoined members.
  EXPECT_EQ(Only<CmEntities>(apart, CmKind::Group).Count(), 2u);
  // An empty anonymous cell gives nothing.
  EXPECT_EQ(ReadElementDumpText(Record(0, 2, 128, "")), nullptr);
}

TEST(ElementDump, NamedCellTakesItsLookFromTheFirstComponent) {
  // SymbolRotation expects exactly the Rotation key's value, SymbolScale the PrimaryAxis 2.5 and
  // the origin the Origin key.
  const std::string cellKeys = "FilePos\n 300\nCellName\nDRZEWO\nRotationMatrix\n0\n1\n0\n-1\n0\n0\n0\n0\n1\n"
                               "Rotation\n 1.5707963267949\nCellBox1\n0\n0\n0\nCellBox2\n1\n1\n0\nRangeLow\n0\n0\n0\n"
                               "RangeHigh\n1\n1\n0\nOrigin\n100\n200\n0\nPrimaryAxis\n 2.5\n";
  // Only the first component's level and colour reach the symbol; the line string's level, colour
  // and style 1 do not appear.
  const auto dump = ReadElementDumpText(Record(0, 2, 0, cellKeys,
      {Record(1, 17, 0, "LevelName\nOpisy\nColor\n 4\nString\nA\n"),
       Record(1, 4, 0, "LevelName\nDrzewa\nColor\n 2\nStyle\n1\n" + Vertex(0, 0) + Vertex(1, 1))}));
  const auto& cell = Only<CmSymbolEntity>(dump, CmKind::Symbol);
  EXPECT_EQ(cell.SymbolName, "DRZEWO");
  EXPECT_EQ(cell.Origin, (CadPoint3{100, 200, 0}));
  EXPECT_DOUBLE_EQ(cell.SymbolRotation, 1.5707963267949);
  EXPECT_EQ(cell.SymbolScale, 2.5);
  EXPECT_EQ(cell.LevelName, "Opisy");  // the first component, a text: no style from it
  EXPECT_EQ(cell.Color, 4);
  EXPECT_EQ(cell.LineStyle, "");
  EXPECT_EQ(cell.ElementId, "300");
}

TEST(ElementDump, TextKeys) {
  const std::string keys = kHeaderKeys +
                           "RotationMatrix\n1\n0\n0\n0\n1\n0\n0\n0\n1\nRotation\n 0.25\nRangeLow\n0\n0\n0\n"
                           "RangeHigh\n1\n1\n0\nOrigin\n5.5\n6.5\n0\nChWidth\n 1.2\nChHeight\n 2.4\nFont\n 1\n"
                           "FontName\nArial\nJustification\n 7\nString\n  Ulica Długa 5 \nEDFields\n 0\nXData\n abc=1 \n";
  const auto dump = ReadElementDumpText(Record(0, 17, 0, keys));
  const auto& text = Only<CmTextEntity>(dump, CmKind::Text);
  EXPECT_EQ(text.TextString, "  Ulica Długa 5 ");  // texts are not trimmed
  EXPECT_EQ(text.Origin, (CadPoint3{5.5, 6.5, 0}));
  EXPECT_EQ(text.TextRotation, 0.25);
  EXPECT_EQ(text.TextWidth, 1.2);
  EXPECT_EQ(text.TextHeight, 2.4);
  EXPECT_EQ(text.Justification, 30);
  // Unlike the text string, the XData value loses its surrounding spaces.
  EXPECT_EQ(text.XData, "abc=1");
  EXPECT_EQ(text.LevelName, "Drogi");

  const auto odd = ReadElementDumpText(Record(0, 17, 0, "Justification\n centre\n"));
  EXPECT_EQ(Only<CmTextEntity>(odd, CmKind::Text).Justification, 0);  // not a number: number 0
}

TEST(ElementDump, StyleStartingWithControlCharacterTakesTwoLines) {
  // The literal is split after "\x18" because a hex escape takes every following hex digit, and
  // "\x18custom" would swallow the c.
  const auto dump = ReadElementDumpText(
      Record(0, 4, 0, "Style\n\x18" "custom\nColor\nLevelName\nWarstwa\n" + Vertex(0, 0) + Vertex(1, 1)));
  const auto& line = Only<CmPolylineEntity>(dump, CmKind::Polyline);
  EXPECT_EQ(line.LineStyle, "");
  EXPECT_EQ(line.LevelName, "Warstwa");  // "Color" was the style's second line
}

// Type 19 with an unknown key and a nested line string, type 37 with tag keys and a nested text, a
// blank line between records and an unknown key inside a line string: only the last line string
// comes back, so components of a passed-over element are passed over with it.
TEST(ElementDump, UnknownElementsAndKeysArePassedOver) {
  const std::string dump =
      Record(0, 19, 0, "NewKey\nvalue\n", {Record(1, 4, 0, Vertex(0, 0) + Vertex(1, 1))}) +  // a type not read
      Record(0, 37, 0, "TagsetName\nset\nTagName\nname\nTagValue\nvalue\n",
             {Record(1, 17, 0, "String\ntag text\n")}) +
      "\n" + Record(0, 4, 0, "Unheard\n1\n" + Vertex(2, 2) + Vertex(3, 3));
  const auto read = ReadElementDumpText(dump);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Count(), 1u);
  EXPECT_EQ(static_cast<const CmPolylineEntity&>(*read->GetEntity(0)).Vertices[0], (CadPoint3{2, 2, 0}));
}

TEST(ElementDump, MalformedOrEmptyDumpsGiveNothing) {
  // A well-formed record that the colour case puts before a bad one.
  const std::string good = Record(0, 4, 0, Vertex(0, 0) + Vertex(1, 1));
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"level not a number", "StartElement\nzero\nType\n4\nTypeName\nx\nProps\n0\nEndElement\n0\n"},
      {"type not a number", "StartElement\n0\nType\n4.5\nTypeName\nx\nProps\n0\nEndElement\n0\n"},
      {"properties not a number", "StartElement\n0\nType\n4\nTypeName\nx\nProps\n\nEndElement\n0\n"},
      {"colour not a number", good + Record(0, 4, 0, "Color\nred\n")},
      {"nested level not a number", Record(0, 12, 0, "", {"StartElement\n?\n"})},
      {"cut after StartElement", good + "StartElement\n"},
      {"no element", "\n\n"},
      {"empty", ""},
      {"only unread types", Record(0, 19, 0, "") + Record(0, 5, 0, "")},
  };
  // Each case gives null, including a good record followed by a bad one, so one malformed number
  // discards the whole dump; a dump with no readable entity is null too.
  for (const auto& c : cases) EXPECT_EQ(ReadElementDumpText(c.text), nullptr) << c.name;
}

TEST(ElementDump, DumpCutAfterARecordsHeadKeepsWhatWasRead) {
  // (A cut inside the fixed head leaves a level, type or properties line
  // that is not a number: the dump is malformed, as above.)
  const std::string first = Record(0, 4, 0, Vertex(0, 0) + Vertex(1, 1));
  const std::string full = first + Record(0, 4, 0, Vertex(2, 2) + Vertex(3, 3));
  // Length of the second record's fixed head; every cut from just past it to one byte short of the
  // end still yields both records, even when the second has no vertex yet.
  const std::size_t head = std::string("StartElement\n0\nType\n4\nTypeName\nSomething\nProps\n0\n").size();
  for (std::size_t cut = first.size() + head; cut < full.size(); ++cut) {
    const auto read = ReadElementDumpText(std::string_view(full).substr(0, cut));
    ASSERT_NE(read, nullptr) << cut;
    EXPECT_EQ(read->Count(), 2u) << cut;
  }
}

TEST(ElementDump, NestingBeyondTheLimitIsMalformed) {
  std::string deep;
  // Levels 0 to kMaxElementNesting + 1 are opened and never closed, reaching one level beyond the
  // limit.
  for (int i = 0; i <= kMaxElementNesting + 1; ++i) deep += "StartElement\n" + std::to_string(i) + "\nType\n12\nTypeName\nx\nProps\n0\n";
  EXPECT_EQ(ReadElementDumpText(deep), nullptr);

  // A line string at exactly kMaxElementNesting, wrapped by the loop in anonymous cells at levels
  // kMaxElementNesting - 1 down to 0.
  std::string allowed = Record(kMaxElementNesting, 4, 0, Vertex(0, 0) + Vertex(1, 1));
  for (int i = kMaxElementNesting; i-- > 0;) allowed = Record(i, 2, 128, "", {allowed});
  const auto read = ReadElementDumpText(allowed);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetEntity(0)->Kind(), CmKind::Polyline);  // each single-member cell gave way to its member
}

TEST(ElementDump, ReadsFilesWithWindowsLineEnds) {
  std::string text = Record(0, 4, 0, "LevelName\nPi\xb3ka\n" + Vertex(0, 0) + Vertex(1.5, 1));
  std::string crlf;
  // Every LF becomes CRLF, so the file reader must drop the CR before values are read.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const auto path = test::WriteFile(test::MakeScratchFolder("dump") / "elements", crlf);
  const auto read = ReadElementDump(path.string());
  const auto& line = Only<CmPolylineEntity>(read, CmKind::Polyline);
  EXPECT_EQ(line.LevelName, "Piłka");  // Windows-1250 brought to UTF-8
  EXPECT_EQ(line.Vertices[1], (CadPoint3{1.5, 1, 0}));
  // A missing file gives null rather than an empty list.
  EXPECT_EQ(ReadElementDump((path.parent_path() / "missing").string()), nullptr);
}

}  // namespace
}  // namespace velmora
