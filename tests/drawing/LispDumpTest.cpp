// The LISP entity dump: the ZM_DUMP text and the reading of its pairs.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "common/Numbers.h"
#include "drawing/LispDump.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

// Arc angles and rotations below are built in radians from this constant.
constexpr double kPi = std::numbers::pi;

using Pairs = std::vector<std::pair<int, std::string>>;

// One entity as ZM_DUMP writes it: the entity name, the type, then its pairs.
std::string Entity(const std::string& type, const Pairs& pairs) {
  // Every pair takes two lines, the group code and then its value, so the entity name (-1) and the
  // type (0) come first and the given pairs follow in order.
  std::string text = "-1\n<Entity name: 7ff71a2b3c40>\n0\n" + type + "\n";
  for (const auto& [code, value] : pairs) text += std::to_string(code) + "\n" + value + "\n";
  return text;
}

// A real as ZM_DUMP writes it: 8 decimals.
std::string Real(double value) { return FormatFixed(8, value); }

// Returns the entity at index as T only when the dump exists, the index is in range and its Kind
// matches. Otherwise it records a failure and hands back a default-constructed T kept in a static,
// so the caller's expectations still run against defaults rather than through a null pointer.
template <typename T>
const T& At(const std::unique_ptr<CmEntities>& dump, std::size_t index, CmKind kind) {
  static const T none{};
  EXPECT_NE(dump, nullptr);
  if (!dump || !dump->GetEntity(index) || dump->GetEntity(index)->Kind() != kind) {
    ADD_FAILURE() << "no entity of the expected kind at " << index;
    return none;
  }
  // The downcast relies on the Kind check above agreeing with the T the caller names.
  return static_cast<const T&>(*dump->GetEntity(index));
}

// A LINE becomes a two-vertex polyline from codes 10 and 11. Handle 5 goes to ElementId, layer 8
// to LevelName, 6 to LineStyle and 62 to Color. The 330, 100, 67, 410 and 210 pairs are read past
// without being checked.
TEST(LispDump, LineWithItsLayerHandleLinetypeAndColour) {
  const auto dump = ReadLispDumpText(Entity("LINE", {{330, "<Entity name: 7ff71a2b39f0>"}, {5, "2F1"},
                                                     {100, "AcDbEntity"}, {67, "0"}, {410, "Model"},
                                                     {8, "Drogi"}, {6, "DASHED"}, {62, "3"}, {100, "AcDbLine"},
                                                     {10, "(1.000000 2.000000 0.000000)"},
                                                     {11, "(3.500000 4.000000 1.250000)"},
                                                     {210, "(0.000000 0.000000 1.000000)"}}));
  const auto& line = At<CmPolylineEntity>(dump, 0, CmKind::Polyline);
  EXPECT_EQ(line.ElementId, "2F1");
  EXPECT_EQ(line.LevelName, "Drogi");
  EXPECT_EQ(line.LineStyle, "DASHED");
  EXPECT_EQ(line.Color, 3);
  EXPECT_EQ(line.Vertices, (std::vector<CadPoint3>{{1, 2, 0}, {3.5, 4, 1.25}}));
}

TEST(LispDump, Polylines) {
  // A light polyline with flag 1 and bulges all 0: a closed plain polyline.
  const auto flat = ReadLispDumpText(Entity("LWPOLYLINE", {{8, "0"}, {90, "3"}, {70, "1"}, {43, "0.00000000"},
                                                           {10, "(0.000000 0.000000)"}, {42, "0.00000000"},
                                                           {10, "(1.000000 0.000000)"}, {42, "0.00000000"},
                                                           {10, "(1.000000 1.000000)"}, {42, "0.00000000"}}));
  // Flag 70 = 1 marks it closed, and because every 42 bulge is 0 the entity stays a Polyline
  // rather than a Polyarc.
  const auto& closed = At<CmPolylineEntity>(flat, 0, CmKind::Polyline);
  EXPECT_TRUE(closed.Closed);
  EXPECT_EQ(closed.Vertices.size(), 3u);

  const auto bulged = ReadLispDumpText(Entity("LWPOLYLINE", {{70, "0"}, {10, "(0.000000 0.000000)"},
                                                             {42, "0.50000000"}, {10, "(2.000000 0.000000)"}}));
  // A single non-zero bulge turns it into a Polyarc. The second vertex has no 42 pair, so its
  // bulge is stored as 0, which keeps one bulge per vertex.
  const auto& arcs = At<CmPolyarcEntity>(bulged, 0, CmKind::Polyarc);
  EXPECT_FALSE(arcs.Closed);
  EXPECT_EQ(arcs.Bulges, (std::vector<double>{0.5, 0}));

  // A POLYLINE and its VERTEX entities: one polyline; the vertices' own
  // handle, layer and colour leave it as it is.
  const auto heavy = ReadLispDumpText(
      Entity("POLYLINE", {{5, "A0"}, {8, "Rzeki"}, {62, "5"}, {66, "1"}, {10, "(0.000000 0.000000 0.000000)"},
                          {70, "0"}}) +
      Entity("VERTEX", {{5, "A1"}, {8, "Inna"}, {62, "1"}, {10, "(1.000000 1.000000 0.000000)"}, {42, "1.00000000"}}) +
      Entity("VERTEX", {{5, "A2"}, {8, "Inna"}, {10, "(2.000000 1.000000 0.000000)"}}) +
      Entity("VERTEX", {{5, "A3"}, {8, "Inna"}, {10, "(3.000000 0.000000 0.000000)"}}) +
      Entity("SEQEND", {{5, "A4"}, {8, "Rzeki"}}));
  // The VERTEX and SEQEND entities fold into the POLYLINE, so the dump holds one entity, not five.
  ASSERT_NE(heavy, nullptr);
  ASSERT_EQ(heavy->Count(), 1u);
  const auto& polyline = At<CmPolyarcEntity>(heavy, 0, CmKind::Polyarc);
  EXPECT_EQ(polyline.Vertices.size(), 3u);
  // The POLYLINE's own 10 point is not taken as a vertex; only the three VERTEX points are. The 42
  // = 1 on the first VERTEX gives the first bulge.
  EXPECT_EQ(polyline.Bulges, (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(polyline.ElementId, "A0");
  EXPECT_EQ(polyline.LevelName, "Rzeki");
  EXPECT_EQ(polyline.Color, 5);

  // The MLINE style name (code 2) becomes the LineStyle. With 71 = 3 the test expects Closed. Only
  // the two 11 points become vertices; the 10 point is not counted.
  const auto mline = ReadLispDumpText(Entity("MLINE", {{2, "STANDARD"}, {71, "3"}, {10, "(9.000000 9.000000 0.000000)"},
                                                       {11, "(0.000000 0.000000 0.000000)"},
                                                       {11, "(4.000000 0.000000 0.000000)"}}));
  const auto& multi = At<CmPolylineEntity>(mline, 0, CmKind::Polyline);
  EXPECT_EQ(multi.LineStyle, "STANDARD");
  EXPECT_TRUE(multi.Closed);
  EXPECT_EQ(multi.Vertices.size(), 2u);
}

// The stored sweep is end minus start, wrapped into the positive turn. For example, "across 0"
// gives 0.5π − 1.5π + 2π = π. With extrusion (0 0 −1), the expected start is the written end and
// the sweep is negated. This holds whether the vector is written with decimals or in the short
// form.
TEST(LispDump, ArcAngles) {
  const struct {
    const char* name;
    double start, end;
    std::string extrusion;
    double storedStart, storedSweep;
  } cases[] = {
      {"plain", 0, kPi / 2, "(0.000000 0.000000 1.000000)", 0, kPi / 2},
      {"across 0", 1.5 * kPi, 0.5 * kPi, "", 1.5 * kPi, kPi},
      {"mirrored, as written", 0, kPi / 2, "(0.000000 0.000000 -1.000000)", kPi / 2, -kPi / 2},
      {"mirrored, short form", 0, kPi / 2, "(0 0 -1)", kPi / 2, -kPi / 2},
  };
  for (const auto& c : cases) {
    Pairs pairs = {{8, "0"}, {10, "(5.000000 6.000000 7.000000)"}, {40, "2.00000000"}};
    if (!c.extrusion.empty()) pairs.push_back({210, c.extrusion});  // entget lists it before the angles
    pairs.push_back({50, Real(c.start)});
    pairs.push_back({51, Real(c.end)});
    const auto dump = ReadLispDumpText(Entity("ARC", pairs));
    const auto& arc = At<CmArcEntity>(dump, 0, CmKind::Arc);
    // Real writes 8 decimals, so an angle such as π/2 is off by under 5e-9, well inside the 1e-6
    // tolerance.
    EXPECT_NEAR(arc.StartAngle, c.storedStart, 1e-6) << c.name;
    EXPECT_NEAR(arc.SweepAngle, c.storedSweep, 1e-6) << c.name;
    EXPECT_EQ(arc.Centre, (CadPoint3{5, 6, 7})) << c.name;
    EXPECT_EQ(arc.Radius, 2) << c.name;
  }
}

// An ATTRIB before any INSERT is dropped, so three entities remain: two inserts and the point.
// SEQEND ends the first insert's attributes, so the second INSERT carries none of them.
TEST(LispDump, InsertsWithAttributesAndPoints) {
  const auto dump = ReadLispDumpText(
      Entity("ATTRIB", {{1, "dropped"}, {2, "TAG0"}}) +  // before any insert
      Entity("INSERT", {{5, "B1"}, {8, "Drzewa"}, {66, "1"}, {2, "DRZEWO"}, {10, "(10.000000 20.000000 0.000000)"},
                        {41, "2.00000000"}, {42, "2.00000000"}, {50, Real(kPi / 2)}}) +
      Entity("ATTRIB", {{8, "Opisy"}, {10, "(10.000000 21.000000 0.000000)"}, {40, "0.50000000"},
                        {1, "%%uDąb%%u"}, {2, "GATUNEK"}, {72, "1"}, {74, "2"}}) +
      Entity("SEQEND", {{8, "Drzewa"}}) +
      Entity("INSERT", {{2, "SLUP"}, {10, "(1.000000 1.000000 0.000000)"}, {50, "0.00000000"}}) +
      Entity("POINT", {{8, "Punkty"}, {10, "(7.000000 8.000000 9.000000)"}, {50, "1.00000000"}}));
  ASSERT_NE(dump, nullptr);
  ASSERT_EQ(dump->Count(), 3u);
  const auto& tree = At<CmSymbolEntity>(dump, 0, CmKind::Symbol);
  EXPECT_EQ(tree.SymbolName, "DRZEWO");
  EXPECT_EQ(tree.Origin, (CadPoint3{10, 20, 0}));
  EXPECT_EQ(tree.SymbolScale, 2);
  // Rotations are stored as 2π minus the written angle: 50 = π/2 becomes 1.5π. A zero rotation
  // stays 0 rather than becoming 2π, as the second insert shows.
  EXPECT_NEAR(tree.SymbolRotation, 1.5 * kPi, 1e-7);
  ASSERT_EQ(tree.Attributes.Count(), 1u);
  const auto& attribute = static_cast<const CmTextEntity&>(*tree.Attributes.GetEntity(0));
  // The %%u pairs around the text are stripped from the value.
  EXPECT_EQ(attribute.TextString, "Dąb");
  // The attribute's tag (code 2) is kept in XData. 72 = 1 with 74 = 2 gives 30, the same as
  // MapTextJustification(1, 2).
  EXPECT_EQ(attribute.XData, "GATUNEK");
  EXPECT_EQ(attribute.Justification, 30);
  EXPECT_EQ(attribute.LevelName, "Opisy");
  EXPECT_EQ(At<CmSymbolEntity>(dump, 1, CmKind::Symbol).SymbolRotation, 0);
  const auto& point = At<CmSymbolEntity>(dump, 2, CmKind::Symbol);
  // A POINT becomes a symbol with an empty name. Its 50 value is not used as a rotation.
  EXPECT_EQ(point.SymbolName, "");
  EXPECT_EQ(point.Origin, (CadPoint3{7, 8, 9}));
  EXPECT_EQ(point.SymbolRotation, 0);
}

// The expected codes follow MapTextJustification. For example, 72/73 absent gives the (0, 0)
// entry, 25, and the origin then comes from 10 even when 11 is present. With an alignment point,
// 72 = 1 and 73 = 2 give 30 and the origin moves to 11. When the mapping has no code, as with 73 =
// 7 or MTEXT 71 = 12, the justification stays at 0. MTEXT 71 = 9 maps through MapMTextAttachment
// to 10, and its origin is the 10 point, not the 11 direction.
TEST(LispDump, TextOriginAndJustification) {
  const struct {
    const char* name;
    std::string type;
    Pairs pairs;
    CadPoint3 origin;
    int justification;
  } cases[] = {
      {"no alignment point", "TEXT", {{10, "(5.000000 5.000000 0.000000)"}, {11, "(0.000000 0.000000 0.000000)"}},
       {5, 5, 0}, 25},
      {"alignment point", "TEXT",
       {{10, "(5.000000 5.000000 0.000000)"}, {11, "(7.000000 7.000000 0.000000)"}, {72, "1"}, {73, "2"}},
       {7, 7, 0}, 30},
      {"middle", "TEXT", {{72, "4"}, {73, "0"}}, {0, 0, 0}, 30},
      {"vertical out of range", "TEXT", {{72, "2"}, {73, "7"}}, {0, 0, 0}, 0},
      {"attrib takes 74, not 73", "ATTRIB", {{72, "2"}, {73, "1"}, {74, "3"}}, {0, 0, 0}, 2},
      {"mtext attachment", "MTEXT", {{10, "(1.000000 2.000000 3.000000)"}, {11, "(1.000000 0.000000 0.000000)"},
                                     {71, "9"}}, {1, 2, 3}, 10},
      {"mtext attachment out of range", "MTEXT", {{71, "12"}}, {0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    Pairs pairs = c.pairs;
    if (c.type == "ATTRIB") {
      // An ATTRIB only survives after an INSERT, so it is wrapped in an empty INSERT and read back
      // from the symbol's Attributes.
      const auto dump = ReadLispDumpText(Entity("INSERT", {}) + Entity(c.type, pairs));
      const auto& symbol = At<CmSymbolEntity>(dump, 0, CmKind::Symbol);
      ASSERT_EQ(symbol.Attributes.Count(), 1u) << c.name;
      EXPECT_EQ(static_cast<const CmTextEntity&>(*symbol.Attributes.GetEntity(0)).Justification, c.justification)
          << c.name;
      continue;
    }
    const auto dump = ReadLispDumpText(Entity(c.type, pairs));
    const auto& text = At<CmTextEntity>(dump, 0, CmKind::Text);
    EXPECT_EQ(text.Origin, c.origin) << c.name;
    EXPECT_EQ(text.Justification, c.justification) << c.name;
  }

  // Code 41 is a width factor: 0.8 × height 2.5 gives the TextWidth of 2.0. The rotation 0.5 is
  // stored as 2π − 0.5, and a 62 of "BYLAYER" gives Color −1.
  const auto sized = ReadLispDumpText(
      Entity("TEXT", {{40, "2.50000000"}, {1, "Nr 12"}, {50, Real(0.5)}, {41, "0.80000000"}, {62, "BYLAYER"}}));
  const auto& text = At<CmTextEntity>(sized, 0, CmKind::Text);
  EXPECT_EQ(text.TextHeight, 2.5);
  EXPECT_EQ(text.TextWidth, 2.0);
  EXPECT_NEAR(text.TextRotation, 2 * kPi - 0.5, 1e-7);
  EXPECT_EQ(text.Color, -1);
  EXPECT_EQ(text.TextString, "Nr 12");
}

// Cases traced through LispXDataText. ZELMAT is matched in either case, and its 1000 and 1005
// values are joined with nothing between them. Only the first application's list is read. MSG40
// turns each braced group into name=value, joined by ';', but lower-case msg40 gives nullopt, as
// does an unknown application. A cut-off ZELMAT list gives an empty string, not nullopt.
TEST(LispDump, AttachedDataOfTheProgramAndOfMsg40) {
  const struct {
    std::string value;
    std::optional<std::string> text;
  } cases[] = {
      {"((ZELMAT (1000 . abc)))", "abc"},
      {"((zelmat (1000 . abc)))", "abc"},
      {"((ZELMAT (1000 . ab) (1000 . cd) (1005 . 2F)))", "abcd2F"},
      {"((ZELMAT (1000 . x))) (OTHER (1000 . y)))", "x"},
      {"((MSG40 (1002 . {) (1000 . NR) (1000 . 12) (1002 . }) (1002 . {) (1000 . KOD) (1005 . 3A) (1002 . })))",
       "NR=12;KOD=3A"},
      {"((msg40 (1002 . {) (1000 . NR) (1000 . 12) (1002 . })))", std::nullopt},
      {"((ACAD (1000 . x)))", std::nullopt},
      {"((ZELMAT (1000 . ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LispXDataText(c.value), c.text) << c.value;

  // The −3 pair of an entity goes through the same reading into the entity's XData.
  const auto dump = ReadLispDumpText(Entity("CIRCLE", {{8, "0"}, {10, "(1.000000 1.000000 0.000000)"},
                                                       {40, "3.00000000"}, {-3, "((ZELMAT (1000 . id=7)))"}}));
  const auto& circle = At<CmCircleEntity>(dump, 0, CmKind::Circle);
  EXPECT_EQ(circle.XData, "id=7");
  EXPECT_EQ(circle.Radius, 3);
}

// Each oddity is skipped: the unread HATCH type, the unknown codes 999, 1071 and −5, a point
// without parentheses, a code line that is not a number, and a trailing code with no value. The
// later two-number point is still read, with z taken as 0.
TEST(LispDump, OddPairsAreSkipped) {
  const auto dump = ReadLispDumpText(
      Entity("HATCH", {{8, "0"}, {10, "(1.000000 1.000000 0.000000)"}}) +          // a type the model does not read
      Entity("LINE", {{999, "x"}, {10, "1.0 2.0"}, {10, "(1.000000 2.000000)"}, // point without parentheses
                      {1071, "5"}, {-5, "x"}}) +
      "seven\nnot a code\n" + Entity("LINE", {{62, "7"}}) + "0\n");  // a last pair cut after its code
  ASSERT_NE(dump, nullptr);
  ASSERT_EQ(dump->Count(), 2u);
  EXPECT_EQ(At<CmPolylineEntity>(dump, 0, CmKind::Polyline).Vertices, (std::vector<CadPoint3>{{1, 2, 0}}));
  EXPECT_EQ(At<CmPolylineEntity>(dump, 1, CmKind::Polyline).Color, 7);

  // A text that yields no model entity, whether empty or holding only unread types, gives nullptr
  // rather than an empty group. So does a path that does not exist.
  EXPECT_EQ(ReadLispDumpText(""), nullptr);
  EXPECT_EQ(ReadLispDumpText(Entity("HATCH", {{8, "0"}})), nullptr);
  EXPECT_EQ(ReadLispDump((test::MakeScratchFolder("lisp") / "missing").string()), nullptr);
}

TEST(LispDump, CutAnywhereReadsWhatCameBefore) {
  const std::string full = Entity("LINE", {{10, "(1.000000 2.000000 0.000000)"}, {11, "(3.000000 4.000000 0.000000)"}}) +
                           Entity("CIRCLE", {{10, "(1.000000 1.000000 0.000000)"}, {40, "3.00000000"}});
  // Each prefix, from empty to whole, must either give nullptr or at most the two entities,
  // starting with the LINE.
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    const auto dump = ReadLispDumpText(std::string_view(full).substr(0, cut));
    if (!dump) continue;
    EXPECT_LE(dump->Count(), 2u) << cut;
    // Dereferencing GetEntity(0) here relies on any non-null dump holding at least one entity, as
    // the empty cases above show.
    EXPECT_EQ(dump->GetEntity(0)->Kind(), CmKind::Polyline) << cut;
  }
  const auto whole = ReadLispDumpText(full);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->Count(), 2u);
}

TEST(LispDump, ReadsAFileWithWindowsLineEnds) {
  std::string text = Entity("TEXT", {{8, "Opisy"}, {1, "Ulica \xa3\xb9kowa"}, {10, "(1.000000 2.000000 0.000000)"}});
  std::string crlf;
  // Every '\n' becomes "\r\n", so the reader must drop the CR from each code and value line.
  // ReadLispDump then reads the file by path rather than from a string.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const auto path = test::WriteFile(test::MakeScratchFolder("lisp") / "dump", crlf);
  const auto dump = ReadLispDump(path.string());
  const auto& read = At<CmTextEntity>(dump, 0, CmKind::Text);
  EXPECT_EQ(read.TextString, "Ulica Łąkowa");  // Windows-1250 brought to UTF-8
  EXPECT_EQ(read.LevelName, "Opisy");
  EXPECT_EQ(read.Origin, (CadPoint3{1, 2, 0}));
}

// Parentheses balance outside AutoLISP strings, and every string closes.
bool WellFormedLisp(const std::string& text) {
  // The depth counts open parentheses outside strings. A ')' that takes it below zero fails at
  // once, and a nonzero depth at the end fails as well.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // A backslash inside a string skips the next character, so an escaped \" does not end the
      // string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth < 0) {
      return false;
    }
  }
  return depth == 0 && !inString;
}

TEST(LispDump, DumpFunctionTextForEachScope) {
  // The path holds a backslash and a quote, so the expected open call shows the backslashes
  // doubled and the quote escaped.
  const std::string path = R"(C:\Temp\zm"1.tmp)";
  const struct {
    int scope;
    std::string handle;
    std::string selection;
  } cases[] = {
      {0, "", R"((setq selset (ssget "_X")))"},
      {2, "", R"((setq selset (ssget "_X")))"},
      {1, "", "(setq selset (ssget))"},
      {3, "2F1", R"((setq selset (ssadd (handent "2F1"))))"},
      {4, R"(A"B)", R"((setq selset (ssadd (handent "A\"B"))))"},
  };
  // Scopes 0 and 2 both select the whole drawing with "_X", scope 1 asks the user to select, and
  // scopes 3 and 4 add the one entity found by handent. The handle's quote is escaped like the
  // path's.
  for (const auto& c : cases) {
    const std::string text = BuildLispDump(c.scope, c.handle, path);
    EXPECT_TRUE(WellFormedLisp(text)) << c.scope;
    EXPECT_TRUE(text.starts_with("(defun ZM_DUMP (/ obj ff selset l len _zapisz _dxf)")) << c.scope;
    EXPECT_NE(text.find("(if " + c.selection + "(progn (setq len (sslength selset) l 0)"), std::string::npos) << c.scope;
    EXPECT_NE(text.find(R"((open "C:\\Temp\\zm\"1.tmp" "w"))"), std::string::npos) << c.scope;
    EXPECT_TRUE(text.ends_with("(close ff))))))(ZM_DUMP)")) << c.scope;
    // The generated function is a single line, so the newline it prints must appear as the two
    // characters backslash and n, as the next check confirms.
    EXPECT_EQ(text.find('\n'), std::string::npos) << c.scope;  // "\n" stays AutoLISP's two-character escape
    EXPECT_NE(text.find(R"((princ "\n" ff))"), std::string::npos) << c.scope;
  }
}

}  // namespace
}  // namespace velmora
