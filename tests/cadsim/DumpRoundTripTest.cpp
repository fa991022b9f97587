// The program's dump texts run in the simulator and read back by the
// program's readers: what comes back must be what the simulator's drawing holds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "CadSession.h"
#include "MbeObjects.h"
#include "drawing/ElementDump.h"
#include "drawing/ElementDumpMacro.h"
#include "drawing/LispDump.h"
#include "support/TestFolders.h"

namespace cadsim {
namespace {

using velmora::CmArcEntity;
using velmora::CmCircleEntity;
using velmora::CmEntities;
using velmora::CmEntity;
using velmora::CmKind;
using velmora::CmPolyarcEntity;
using velmora::CmPolylineEntity;
using velmora::CmSymbolEntity;
using velmora::CmTextEntity;

// Builds a survey plan in a CadSession and runs the program's two dump texts on it: the Lisp dump
// from BuildLispDump through Evaluate, and the BASIC element dump from BuildElementDumpMacro
// through RunMicroStationMacro. Each file is read back with ReadLispDump or ReadElementDump.
// ExpectSame and ExpectSameElement compare every read CmEntity with the simulator's Entity at the
// matching index. Each applies its own reader's mapping of colour, angles, text origin,
// identifiers and kinds. Entities are added in order, so handles run from 100: the POLYLINE is 103
// and the circle 108.
constexpr double kPi = std::numbers::pi;
// ZM_DUMP writes points with 6 decimals and reals with 8.
constexpr double kPointTolerance = 1e-6;
constexpr double kRealTolerance = 1e-8;

// The bulge defaults to 0, so a vertex is straight unless one is given.
Vertex V(double x, double y, double z = 0, double bulge = 0) { return {x, y, z, bulge}; }

// Every other field keeps Entity's default.
Entity Make(const std::string& type, const std::string& layer, std::vector<Vertex> points = {}) {
  Entity e;
  e.type = type;
  e.layer = layer;
  e.points = std::move(points);
  return e;
}

// A survey plan with every entity type the reader knows, and one it skips.
void DrawSurveyPlan(Drawing& d) {
  // x values lie near 7,500,000 and y values near 5,600,000; the line's two extended-data strings
  // must read back joined as one.
  Entity line = Make("LINE", "Drogi", {V(7500100.125, 5600100.25, 1.5), V(7500200.5, 5600150.75, 2)});
  line.color = 3;
  line.linetype = "DASHED";
  line.xdataApp = "ZELMAT";
  line.xdataTexts = {"road ", "7"};
  d.Add(line);
  d.Add(Make("LWPOLYLINE", "Granice", {V(7500000, 5600000), V(7500010, 5600000), V(7500010, 5600010)}));
  Entity bulged = Make("LWPOLYLINE", "Budynki", {V(7500020, 5600020, 0, 0.5), V(7500030, 5600020), V(7500030, 5600030)});
  bulged.closed = true;
  d.Add(bulged);
  // The POLYLINE itself has no points; its vertices are the VERTEX entities that follow it, closed
  // off by SEQEND.
  Entity polyline = Make("POLYLINE", "Rowy");
  polyline.color = 5;
  d.Add(polyline);
  for (const Vertex& v : {V(1, 2, 3), V(4, 5, 6), V(7, 8, 9)}) {
    Entity vertex = Make("VERTEX", "Inna", {v});  // the vertices' own layer and colour are not read
    vertex.color = 1;
    d.Add(vertex);
  }
  d.Add(Make("SEQEND", "Rowy"));
  Entity circle = Make("CIRCLE", "Studnie", {V(7500060, 5600060, 0.5)});
  circle.radius = 2.5;
  d.Add(circle);
  Entity arc = Make("ARC", "Luki", {V(7500070, 5600070)});
  arc.radius = 4;
  // The arc runs from 3π/2 to π/2, so its counter-clockwise sweep, once wrapped, is π.
  arc.startAngle = 3 * kPi / 2;
  arc.endAngle = kPi / 2;
  d.Add(arc);
  Entity label = Make("TEXT", "Opisy", {V(7500080, 5600080), V(7500081, 5600082)});  // aligned
  label.text = "Dz. 12/3";
  label.height = 2;
  label.widthFactor = 0.8;
  label.rotation = kPi / 2;
  label.hJust = 1;
  label.vJust = 2;
  d.Add(label);
  // A zero second point marks the text as not aligned, so its first point is the origin; the %%u
  // codes must vanish in the Lisp read.
  Entity plain = Make("TEXT", "Opisy", {V(7500090, 5600090), V(0, 0)});
  plain.text = "%%uul.%%u Polna";
  plain.height = 1.5;
  d.Add(plain);
  Entity note = Make("MTEXT", "Opisy", {V(7500095, 5600095)});
  note.text = "Uwaga";
  note.height = 3;
  note.hJust = 9;
  d.Add(note);
  Entity tree = Make("INSERT", "Drzewa", {V(7500100, 5600100)});
  tree.rotation = kPi / 2;
  tree.name = "DRZEWO";
  tree.scaleX = 2;
  tree.hasAttributes = true;
  d.Add(tree);
  // The attribute follows its INSERT and carries its tag in name.
  Entity kind = Make("ATTRIB", "Drzewa", {V(7500101, 5600101), V(0, 0)});
  kind.text = "dąb";
  kind.height = 1;
  kind.name = "GATUNEK";
  d.Add(kind);
  d.Add(Make("SEQEND", "Drzewa"));
  d.Add(Make("POINT", "Punkty", {V(7500110, 5600110, 12.5)}));
  // IMAGE is the one type the readers skip, so it is left out of every expected list.
  Entity image = Make("IMAGE", "Rastry", {V(0, 0), V(1, 0), V(0, 1)});
  image.name = "ortho.tif";
  d.Add(image);
}

void ExpectPoint(const velmora::CadPoint3& p, const Vertex& v) {
  EXPECT_NEAR(p.x, v.x, kPointTolerance);
  EXPECT_NEAR(p.y, v.y, kPointTolerance);
  EXPECT_NEAR(p.z, v.z, kPointTolerance);
}

// Turns a drawing angle into the reader's rotation by negating it into a positive value: π/2 gives
// 3π/2, 0 gives 0, and -π/4 gives π/4.
double ModelRotation(double angle) { return angle > 0 ? 2 * kPi - angle : -angle; }

// One entity read back against the simulator's record of it.
void ExpectSame(const CmEntity& read, const Drawing& d, int index) {
  const Entity& e = d.entities[static_cast<std::size_t>(index)];
  SCOPED_TRACE(e.type + " " + e.handle);
  EXPECT_EQ(read.ElementId, e.handle);
  EXPECT_EQ(read.LevelName, e.layer);
  // Colour 256 is expected back as 0; any other colour is unchanged.
  EXPECT_EQ(read.Color, e.color == 256 ? 0 : e.color);
  std::string xdata;
  // Extended-data strings are expected concatenated: "road " and "7" give "road 7".
  for (const std::string& t : e.xdataTexts) xdata += t;
  EXPECT_EQ(read.XData, xdata);
  std::vector<Vertex> vertices = e.points;
  // A POLYLINE's points are taken from the VERTEX entities after it, up to the first entity of
  // another type.
  if (e.type == "POLYLINE") {
    vertices.clear();
    for (std::size_t i = static_cast<std::size_t>(index) + 1; d.entities[i].type == "VERTEX"; ++i)
      vertices.push_back(d.entities[i].points[0]);
  }
  if (e.type == "LINE" || e.type == "LWPOLYLINE" || e.type == "POLYLINE") {
    bool bulges = false;
    for (const Vertex& v : vertices) bulges = bulges || v.bulge != 0;
    // Any non-zero bulge means the reader returns a polyarc with one bulge per vertex; otherwise
    // it returns a plain polyline.
    ASSERT_EQ(read.Kind(), bulges ? CmKind::Polyarc : CmKind::Polyline);
    const auto& line = static_cast<const CmPolylineEntity&>(read);
    EXPECT_EQ(line.Closed, e.closed);
    EXPECT_EQ(line.LineStyle, e.linetype);
    ASSERT_EQ(line.Vertices.size(), vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      ExpectPoint(line.Vertices[i], vertices[i]);
      if (bulges) {
        EXPECT_NEAR(static_cast<const CmPolyarcEntity&>(read).Bulges[i], vertices[i].bulge, kRealTolerance);
      }
    }
  } else if (e.type == "CIRCLE" || e.type == "ARC") {
    ASSERT_EQ(read.Kind(), e.type == "ARC" ? CmKind::Arc : CmKind::Circle);
    const auto& circle = static_cast<const CmCircleEntity&>(read);
    ExpectPoint(circle.Centre, e.points[0]);
    EXPECT_NEAR(circle.Radius, e.radius, kRealTolerance);
    if (e.type == "ARC") {
      const auto& arc = static_cast<const CmArcEntity&>(read);
      EXPECT_NEAR(arc.StartAngle, e.startAngle, kRealTolerance);
      const double sweep = e.endAngle - e.startAngle;
      // The sweep is end minus start, raised by 2π when negative: from 3π/2 to π/2 gives -π, which
      // reads back as π.
      EXPECT_NEAR(arc.SweepAngle, sweep < 0 ? sweep + 2 * kPi : sweep, kRealTolerance);
    }
  } else if (e.type == "TEXT" || e.type == "MTEXT") {
    ASSERT_EQ(read.Kind(), CmKind::Text);
    const auto& text = static_cast<const CmTextEntity&>(read);
    std::string string = e.text;
    // The Lisp read drops %%u underline codes: "%%uul.%%u Polna" becomes "ul. Polna".
    for (std::size_t at; (at = string.find("%%u")) != std::string::npos;) string.erase(at, 3);
    EXPECT_EQ(text.TextString, string);
    // A TEXT whose second point is not at the origin is aligned and reads back with that second
    // point as its origin, which for the label is 7500081,5600082.
    const bool aligned = e.type == "TEXT" && (e.points[1].x != 0 || e.points[1].y != 0);
    ExpectPoint(text.Origin, e.points[aligned ? 1 : 0]);
    EXPECT_NEAR(text.TextHeight, e.height, kRealTolerance);
    EXPECT_NEAR(text.TextRotation, ModelRotation(e.rotation), kRealTolerance);
  } else if (e.type == "INSERT" || e.type == "POINT") {
    ASSERT_EQ(read.Kind(), CmKind::Symbol);
    const auto& symbol = static_cast<const CmSymbolEntity&>(read);
    EXPECT_EQ(symbol.SymbolName, e.name);
    ExpectPoint(symbol.Origin, e.points[0]);
    if (e.type == "INSERT") {
      EXPECT_NEAR(symbol.SymbolScale, e.scaleX, kRealTolerance);
      EXPECT_NEAR(symbol.SymbolRotation, ModelRotation(e.rotation), kRealTolerance);
    }
  } else {
    // Reaching here means the reader returned an entity of a type it should skip, such as IMAGE.
    ADD_FAILURE() << "read an entity the reader skips";
  }
}

// The same angle, whatever whole turns lie between.
void ExpectSameAngle(double a, double b) {
  // std::remainder reduces the difference to [-π, π], so angles a whole number of turns apart
  // compare as zero: 3π/2 against -π/2 gives remainder(2π, 2π) = 0.
  const double turns = std::remainder(a - b, 2 * kPi);
  EXPECT_NEAR(turns, 0, kRealTolerance) << a << " " << b;
}

// One element of the BASIC element dump against the simulator's record: the
// MicroStation view of it (file position, level name, colour, style; a shape
// closed; a point a zero-length line, read as a point marker).
void ExpectSameElement(const CmEntity& read, const Drawing& d, int index) {
  const Entity& e = d.entities[static_cast<std::size_t>(index)];
  SCOPED_TRACE(e.type + " " + e.handle);
  // The element dump identifies elements by their index in the drawing, not by handle, and colour
  // is compared as stored, 256 included.
  EXPECT_EQ(read.ElementId, std::to_string(index));
  EXPECT_EQ(read.LevelName, e.layer);
  EXPECT_EQ(read.Color, e.color);
  std::vector<Vertex> vertices = e.points;
  if (e.type == "POLYLINE") {
    vertices.clear();
    for (std::size_t i = static_cast<std::size_t>(index) + 1; d.entities[i].type == "VERTEX"; ++i)
      vertices.push_back(d.entities[i].points[0]);
  }
  if (e.type == "LINE" || e.type == "LWPOLYLINE" || e.type == "POLYLINE") {
    // Bulges are not carried here: every linear entity, the bulged one included, reads back as a
    // plain polyline.
    ASSERT_EQ(read.Kind(), CmKind::Polyline);
    const auto& line = static_cast<const CmPolylineEntity&>(read);
    EXPECT_EQ(line.Closed, e.closed);
    EXPECT_EQ(line.LineStyle, e.linetype);
    ASSERT_EQ(line.Vertices.size(), vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) ExpectPoint(line.Vertices[i], vertices[i]);
  } else if (e.type == "CIRCLE" || e.type == "ARC") {
    ASSERT_EQ(read.Kind(), e.type == "ARC" ? CmKind::Arc : CmKind::Circle);
    const auto& circle = static_cast<const CmCircleEntity&>(read);
    ExpectPoint(circle.Centre, e.points[0]);
    EXPECT_NEAR(circle.Radius, e.radius, kRealTolerance);
    if (e.type == "ARC") {
      const auto& arc = static_cast<const CmArcEntity&>(read);
      ExpectSameAngle(arc.StartAngle, e.startAngle);
      // The end is compared as start plus sweep, modulo whole turns.
      ExpectSameAngle(arc.StartAngle + arc.SweepAngle, e.endAngle);
    }
  } else if (e.type == "TEXT" || e.type == "MTEXT") {
    ASSERT_EQ(read.Kind(), CmKind::Text);
    const auto& text = static_cast<const CmTextEntity&>(read);
    // The string is compared unchanged, %%u codes included, and the origin is always the first
    // point, whether the text is aligned or not.
    EXPECT_EQ(text.TextString, e.text);
    ExpectPoint(text.Origin, e.points[0]);
    EXPECT_NEAR(text.TextHeight, e.height, kRealTolerance);
    // Width is height times width factor: the label's 2 × 0.8 gives 1.6.
    EXPECT_NEAR(text.TextWidth, e.height * e.widthFactor, kRealTolerance);
    ExpectSameAngle(text.TextRotation, ModelRotation(e.rotation));
  } else if (e.type == "INSERT" || e.type == "POINT") {
    ASSERT_EQ(read.Kind(), CmKind::Symbol);
    const auto& symbol = static_cast<const CmSymbolEntity&>(read);
    EXPECT_EQ(symbol.SymbolName, e.name);
    ExpectPoint(symbol.Origin, e.points[0]);
    // Insert scale is not compared for this dump.
    if (e.type == "INSERT") ExpectSameAngle(symbol.SymbolRotation, ModelRotation(e.rotation));
  } else {
    ADD_FAILURE() << "read an element the reader skips";
  }
}

class DumpRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture's session starts from the plan alone, with no file opened.
    DrawSurveyPlan(session.Document());
    dump = (velmora::test::MakeScratchFolder("dumps") / "dump").string();
  }

  // Evaluates the generated Lisp dump for the given scope, optional handle and the fixture's dump
  // path, and expects no error. It returns what the reader made of the file, or nullptr when it
  // found none. In these tests, scope 0 covers the whole drawing, 1 an interactive selection and 4
  // a single handle.
  std::unique_ptr<CmEntities> RunLispDump(int scope, const std::string& handle = {}) {
    std::string error;
    session.Evaluate(velmora::BuildLispDump(scope, handle, dump), &error);
    EXPECT_EQ(error, "");
    return velmora::ReadLispDump(dump);
  }

  CadSession session;
  std::string dump;
};

TEST_F(DumpRoundTripTest, TheLispDumpOfTheWholeDrawingReadsBackAsTheDrawingHoldsIt) {
  const auto read = RunLispDump(0);
  ASSERT_NE(read, nullptr);
  const Drawing& d = session.Document();
  std::vector<int> expected;
  for (int index : d.MainEntities())
    if (d.entities[static_cast<std::size_t>(index)].type != "IMAGE") expected.push_back(index);
  // The expected list holds the main entities less the image, in drawing order: line, two
  // LWPOLYLINEs, POLYLINE, circle, arc, two TEXTs, MTEXT, INSERT and POINT, eleven in all.
  ASSERT_EQ(read->Count(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) ExpectSame(*read->GetEntity(i), d, expected[i]);

  // the attribute hangs on its block, tagged by its name
  const auto* tree = static_cast<const CmSymbolEntity*>(read->GetEntity(read->Count() - 2));
  ASSERT_EQ(tree->Attributes.Count(), 1u);
  const auto& attribute = static_cast<const CmTextEntity&>(*tree->Attributes.GetEntity(0));
  EXPECT_EQ(attribute.TextString, "dąb");
  EXPECT_EQ(attribute.XData, "GATUNEK");
  // justifications: TEXT centre-middle, MTEXT attachment 9 right-bottom
  EXPECT_EQ(static_cast<const CmTextEntity*>(read->GetEntity(6))->Justification, 30);
  EXPECT_EQ(static_cast<const CmTextEntity*>(read->GetEntity(8))->Justification, 10);
}

TEST_F(DumpRoundTripTest, OneEntityByHandleAndAnInteractiveSelection) {
  const Drawing& d = session.Document();
  const int circle = d.IndexOf("108");  // handles are given out from 100 in drawing order
  ASSERT_EQ(d.entities[static_cast<std::size_t>(circle)].type, "CIRCLE");
  auto read = RunLispDump(4, "108");
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Count(), 1u);
  ExpectSame(*read->GetEntity(0), d, circle);

  std::string error;
  // The selection answer lists handles in the order picked, and the dump keeps that order: the
  // POLYLINE first, then the line.
  session.QueueAnswers(*ParseInputScript("select 103 100\n", &error));
  read = RunLispDump(1);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Count(), 2u);
  ExpectSame(*read->GetEntity(0), d, d.IndexOf("103"));  // the polyline with its three vertices
  ExpectSame(*read->GetEntity(1), d, d.IndexOf("100"));

  // a cancelled selection writes no file: nothing is read
  std::filesystem::remove(dump);
  session.QueueAnswers(*ParseInputScript("cancel\n", &error));
  EXPECT_EQ(RunLispDump(1), nullptr);
}

TEST_F(DumpRoundTripTest, TheBasicElementDumpOfTheWholeDesignFileReadsBackAsTheDrawingHoldsIt) {
  velmora::ElementDumpMacroRequest request;
  // With platform 2, level names are written, and the comparison below needs them.
  request.platform = 2;
  request.dumpPath = dump;
  std::string source;
  // The macro comes as a list of lines, which are joined with newlines into one source;
  // RunMicroStationMacro returns an empty string on success.
  for (const std::string& line : velmora::BuildElementDumpMacro(request)) source += line + "\n";
  ASSERT_EQ(RunMicroStationMacro(session, source), "");
  const auto read = velmora::ReadElementDump(dump);
  ASSERT_NE(read, nullptr);
  const Drawing& d = session.Document();
  std::vector<int> expected;
  for (int index : d.MainEntities())
    if (d.entities[static_cast<std::size_t>(index)].type != "IMAGE") expected.push_back(index);
  ASSERT_EQ(read->Count(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) ExpectSameElement(*read->GetEntity(i), d, expected[i]);
  // the centre-middle text keeps its justification through MicroStation's number
  EXPECT_EQ(static_cast<const CmTextEntity*>(read->GetEntity(6))->Justification, 30);
}

TEST(BasicElementDump, CellsWithComponentsNestAndAnonymousOnesBecomeOnePolyline) {
  CadSession session;
  Drawing& d = session.Document();
  // The *U7 block holds two open polylines that meet at 10,0; the named block holds one circle.
  Block chain{"*U7", {0, 0, 0}, {}};
  chain.entities.push_back(Make("LWPOLYLINE", "A", {V(0, 0), V(10, 0)}));
  chain.entities.back().color = 4;
  chain.entities.push_back(Make("LWPOLYLINE", "B", {V(10, 0), V(10, 5), V(0, 5)}));
  Block well{"STUDNIA", {0, 0, 0}, {}};
  well.entities.push_back(Make("CIRCLE", "C", {V(0, 0)}));
  d.blocks = {chain, well};
  Entity anonymous = Make("INSERT", "Cells", {V(100, 200)});
  anonymous.name = "*U7";
  d.Add(anonymous);
  Entity named = Make("INSERT", "Studnie", {V(300, 400)});
  named.name = "STUDNIA";
  d.Add(named);

  const std::string dump = (velmora::test::MakeScratchFolder("cells") / "dump").string();
  velmora::ElementDumpMacroRequest request;
  request.platform = 2;
  request.dumpPath = dump;
  std::string source;
  for (const std::string& line : velmora::BuildElementDumpMacro(request)) source += line + "\n";
  ASSERT_EQ(RunMicroStationMacro(session, source), "");
  // The raw file is read first to see the nesting that the reader then flattens; it uses CRLF line
  // ends.
  const std::string text = velmora::test::ReadFile(dump);
  EXPECT_NE(text.find("StartElement\r\n1\r\n"), std::string::npos);  // the components nest one level down
  const auto read = velmora::ReadElementDump(dump);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Count(), 2u);
  ASSERT_EQ(read->GetEntity(0)->Kind(), CmKind::Polyline);
  const auto& joined = static_cast<const CmPolylineEntity&>(*read->GetEntity(0));
  // The joined polyline keeps the shared point only once, giving 2 + 3 - 1 = 4 vertices, each
  // offset by the insert point: 100,200, then 110,200 and 110,205, then 100,205.
  ASSERT_EQ(joined.Vertices.size(), 4u);
  ExpectPoint(joined.Vertices[0], V(100, 200));
  ExpectPoint(joined.Vertices[3], V(100, 205));
  EXPECT_EQ(joined.LevelName, "A");  // the first component's level and colour
  EXPECT_EQ(joined.Color, 4);
  ASSERT_EQ(read->GetEntity(1)->Kind(), CmKind::Symbol);
  EXPECT_EQ(static_cast<const CmSymbolEntity&>(*read->GetEntity(1)).SymbolName, "STUDNIA");
  // The named cell stays a symbol, on the INSERT's own layer.
  EXPECT_EQ(read->GetEntity(1)->LevelName, "Studnie");
}

TEST_F(DumpRoundTripTest, TheBasicElementDumpOfOneElementByFilePositionAndOfAPick) {
  const Drawing& d = session.Document();
  const int circle = d.IndexOf("108");
  velmora::ElementDumpMacroRequest request;
  request.dumpPath = dump;
  request.scope = 4;
  // Scope 4 picks a single element by its file position, here the circle's index in the drawing.
  request.filePosition = circle;
  // The lambda rebuilds the macro from request on each call, so later changes to scope and prompt
  // take effect.
  const auto run = [&] {
    std::string source;
    for (const std::string& line : velmora::BuildElementDumpMacro(request)) source += line + "\n";
    EXPECT_EQ(RunMicroStationMacro(session, source), "");
    return velmora::ReadElementDump(dump);
  };
  auto read = run();
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Count(), 1u);
  EXPECT_EQ(read->GetEntity(0)->Kind(), CmKind::Circle);
  EXPECT_EQ(read->GetEntity(0)->LevelName, "");  // platform 1 has no level names

  request.scope = 3;
  request.prompt = "Wskaż element";
  request.pickedPointPath = (std::filesystem::path(dump).parent_path() / "picked").string();
  std::string error;
  // The entity answer gives the handle, then the pick point's x, y and z.
  session.QueueAnswers(*ParseInputScript("entity 108 7500062.5 5600060 0.5\n", &error));
  read = run();
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Count(), 1u);
  EXPECT_EQ(read->GetEntity(0)->ElementId, std::to_string(circle));
  // The picked point is written one coordinate per CRLF line, each with a leading space and no
  // trailing zeros.
  EXPECT_EQ(velmora::test::ReadFile(request.pickedPointPath), " 7500062.5\r\n 5600060\r\n 0.5\r\n");
}

}  // namespace
}  // namespace cadsim
