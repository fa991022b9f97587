// MicroStation V8 and later through the simulator's object model, served in
// this process: the element dump the program writes while it walks the
// drawing, element identities and attached data, the points dump, and the
// drawing transformed element by element.
#include <QFile>
#include <cmath>
#include <fstream>
#include <numbers>

#include "AutomationModel.h"
#include "CadSession.h"
#include "DxfFile.h"
#include "LinkTestSupport.h"
#include "Platforms.h"
#include "cadlink/AttachedData.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/DrawingPoints.h"
#include "cadlink/DrawingReaders.h"
#include "cadlink/InProcessAutomation.h"
#include "cadlink/LinkSettings.h"
#include "cadlink/Platforms.h"
#include "drawing/ElementDataStore.h"
#include "drawing/ElementDump.h"
#include "drawing/ElementDumpMacro.h"
#include "drawing/ElementIds.h"
#include "MbeObjects.h"
#include "drawing/PointsDump.h"
#include "ProjTransform.h"
#include "SimulatorFixture.h"
#include "cadtransform/DrawingTransform.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

using cadsim::Drawing;
using cadsim::Entity;
using cadsim::Vertex;
using cadlink::DrawingRead;

// Drives the link's MicroStation paths against the simulator's object model, served in this
// process through InProcessAutomation. Each fixture saves a drawing as DXF, opens it in the
// session and then sets the session's document to the in-memory drawing. Link builds one CadLink
// lazily but sets the simulated version on every call, so the object-model route (version 10) and
// the BASIC macro route (version 8) can be compared on one drawing. Element IDs are the
// simulator's hexadecimal handles written as decimal numbers (IdOf), and Record finds the session
// entity a result is checked against. Tests cover reading, scopes, failing members, the points
// dump, element kinds, attached data, and the transform walk measured against PROJ, including a
// stop partway through.
constexpr double kPi = std::numbers::pi;
const QString kVersion10 = QStringLiteral("10.17.02.61");
const QString kVersion8 = QStringLiteral("08.11.09.578");

Entity Make(const char* type, const char* layer, std::vector<Vertex> points) {
  Entity e;
  e.type = type;
  e.layer = layer;
  e.points = std::move(points);
  return e;
}

// A survey plan: a road with the program's attached data, a closed parcel, texts
// with classic and newer justifications, a tree cell, a well, an arc and a
// surveyed point.
Drawing Plan() {
  Drawing d;
  // The tree cell's block: a single unit circle at the block origin.
  d.blocks.push_back({"DRZEWO", {0, 0, 0}, {Make("CIRCLE", "0", {{0, 0, 0}})}});
  d.blocks.back().entities[0].radius = 1;
  Entity road = Make("LINE", "7", {{7500100.125, 5600100.25, 1.5}, {7500200.5, 5600150.75, 2}});
  road.color = 3;
  // The ZELMAT data is stored as two texts, "road " and "7", which read back joined as "road 7".
  road.xdataApp = "ZELMAT";
  road.xdataTexts = {"road ", "7"};
  d.Add(road);
  Entity parcel = Make("LWPOLYLINE", "Granice", {{7500000, 5600000, 0}, {7500010, 5600000, 0}, {7500010, 5600010, 0}});
  parcel.closed = true;
  parcel.linetype = "DASHED";
  d.Add(parcel);
  Entity label = Make("TEXT", "Opisy", {{7500080, 5600080, 0}, {0, 0, 0}});
  label.text = "Dz. 12/3", label.height = 2, label.widthFactor = 0.8, label.rotation = 0.5;
  // Classic justification, right and middle, read back as 26.
  label.hJust = 2, label.vJust = 2;  // right, middle
  d.Add(label);
  Entity note = Make("MTEXT", "Opisy", {{7500095, 5600095, 0}});
  // Newer justification number 6, middle right, which must come back as 26 like the classic one.
  note.text = "Uwaga", note.height = 3, note.hJust = 6;  // middle right
  d.Add(note);
  // A copy of the note with its handle cleared, so it does not carry the note's handle; its
  // justification 7, bottom left, reads back as 25.
  Entity foot = note;
  foot.handle.clear();
  foot.hJust = 7;  // bottom left
  d.Add(foot);
  Entity tree = Make("INSERT", "Drzewa", {{7500100, 5600100, 0}});
  tree.name = "DRZEWO", tree.rotation = kPi / 2;
  d.Add(tree);
  Entity well = Make("CIRCLE", "Studnie", {{7500060, 5600060, 0.5}});
  well.radius = 2.5;
  d.Add(well);
  Entity bend = Make("ARC", "Luki", {{7500070, 5600070, 0}});
  // From 3π/2 to π/2 through zero, read back as a start of 3π/2 and a sweep of π.
  bend.radius = 4, bend.startAngle = 3 * kPi / 2, bend.endAngle = kPi / 2;
  d.Add(bend);
  // A surveyed point with a height, read back as a nameless symbol.
  d.Add(Make("POINT", "Punkty", {{7500110, 5600110, 12.5}}));
  return d;
}

// For example, handle "1A" gives "26"; results are compared as decimal strings.
std::string IdOf(const Entity& e) { return std::to_string(std::stoull(e.handle, nullptr, 16)); }

class SimulatedMicroStation : public ::testing::Test {
 protected:
  void SetUp() override {
    cadlink::test::UseFreshRuntimeFolder();
    // The simulator is registered as the active MicroStation, so the link finds it without
    // starting a program.
    automation_.SetActive(QStringLiteral("MicroStationDGN.Application"), std::make_shared<cadsim::SimProgram>(context_));
    session_.keyinList = true;
    Open(Plan());
  }
  // The DXF on disk gives the session a file to open; the document is then set to the drawing
  // itself, with its path pointing at that file.
  void Open(const Drawing& drawing) {
    path_ = (MakeScratchFolder("ustn") / "plan.dxf").string();
    ASSERT_TRUE(cadsim::SaveDxf(path_, drawing).ok);
    std::string error;
    ASSERT_TRUE(session_.OpenDocument(path_, &error)) << error;
    session_.Document() = drawing;
    session_.Document().path = path_;
  }
  cadlink::CadLink& Link(const QString& version) {
    // The version changes on every call, even when the link is reused, so one test can use both
    // routes.
    context_.behaviour.version = version;
    session_.productVersion = version.toStdString();
    if (!link_) {
      cadlink::CadLinkServices services;
      services.automation = &automation_;
      services.makeDdeClient = [] { return std::make_unique<NoDdeServer>(); };
      services.desktop = &desktop_;
      services.linkDialogs = &linkDialogs_;
      services.userDialogs = &dialogs_;
      services.applicationTitle = QStringLiteral("Velmora");
      // A no-op wait, so the link's pauses cost no time in tests.
      services.wait = [](int) {};
      link_ = std::make_unique<cadlink::CadLink>(services);
      link_->interactive = false;
      link_->platform = cadlink::kMicroStation8;
      link_->settings = cadlink::DefaultLinkSettings(cadlink::kMicroStation8);
      link_->settings.useAxAuto = true;
    }
    return *link_;
  }
  // Returns the n-th entity of the given type in drawing order; Record("TEXT", 1), for example,
  // skips the first TEXT. If no such entity exists, the test fails and the first entity is
  // returned so the caller can continue.
  const Entity& Record(const char* type, int n = 0) {
    for (const Entity& e : session_.Document().entities)
      if (e.type == type && n-- == 0) return e;
    ADD_FAILURE() << "no " << type;
    return session_.Document().entities.front();
  }

  cadsim::CadSession session_;
  cadsim::SimContext context_{session_, *cadsim::FindPlatform(2), {}, {}, {}, {}};
  cadlink::InProcessAutomation automation_{50};
  cadlink::test::FakeDesktop desktop_;
  cadlink::test::ScriptedLinkDialogs linkDialogs_;
  ScriptedDialogs dialogs_{DialogAnswer::Yes};
  std::unique_ptr<cadlink::CadLink> link_;
  std::string path_;
};

template <typename T>
const T& As(const CmEntities& group, std::size_t i, CmKind kind) {
  const CmEntity* e = group.GetEntity(i);
  EXPECT_NE(e, nullptr) << i;
  EXPECT_EQ(e->Kind(), kind) << i;
  return static_cast<const T&>(*e);
}

TEST_F(SimulatedMicroStation, TheObjectModelWalkReadsBackWhatTheDrawingHolds) {
  const DrawingRead read = cadlink::ReadDrawingElements(Link(kVersion10), cadlink::kScopeAll, {});
  ASSERT_NE(read.entities, nullptr) << read.failure;
  const CmEntities& model = *read.entities;
  // Nine elements in Plan's order: road, parcel, label, note, foot, tree, well, arc, point; the
  // indices below follow it.
  ASSERT_EQ(model.Count(), 9u);

  // A two-point LINE comes back as a polyline.
  const auto& road = As<CmPolylineEntity>(model, 0, CmKind::Polyline);
  EXPECT_EQ(road.ElementId, IdOf(Record("LINE")));
  EXPECT_EQ(road.LevelName, "7");
  EXPECT_EQ(road.Color, 3);
  // The road has no linetype and reads back as style "0".
  EXPECT_EQ(road.LineStyle, "0");
  EXPECT_EQ(road.XData, "road 7");
  ASSERT_EQ(road.Vertices.size(), 2u);
  EXPECT_EQ(road.Vertices[0].x, 7500100.125);
  EXPECT_EQ(road.Vertices[1].y, 5600150.75);
  EXPECT_EQ(road.Vertices[1].z, 2);

  const auto& parcel = As<CmPolylineEntity>(model, 1, CmKind::Polyline);
  EXPECT_TRUE(parcel.Closed);
  EXPECT_EQ(parcel.Vertices.size(), 3u);
  EXPECT_EQ(parcel.LineStyle, "DASHED");
  EXPECT_EQ(parcel.XData, "");

  const auto& label = As<CmTextEntity>(model, 2, CmKind::Text);
  EXPECT_EQ(label.TextString, "Dz. 12/3");
  EXPECT_EQ(label.Justification, 26);  // right-middle
  EXPECT_NEAR(label.TextHeight, 2, 1e-12);      // from units of resolution
  // The width is the height times the width factor: 2 × 0.8 = 1.6.
  EXPECT_NEAR(label.TextWidth, 1.6, 1e-12);
  // Rotations come back with the opposite sign: 0.5 becomes −0.5 here and π/2 becomes −π/2 for the
  // cell.
  EXPECT_NEAR(label.TextRotation, -0.5, 1e-12);
  EXPECT_EQ(label.Origin.x, 7500080);
  // Newer justification numbers, found from a sample text's geometry.
  EXPECT_EQ(As<CmTextEntity>(model, 3, CmKind::Text).Justification, 26);  // right-middle
  EXPECT_EQ(As<CmTextEntity>(model, 4, CmKind::Text).Justification, 25);  // left-baseline

  const auto& tree = As<CmSymbolEntity>(model, 5, CmKind::Symbol);
  EXPECT_EQ(tree.SymbolName, "DRZEWO");
  EXPECT_NEAR(tree.SymbolRotation, -kPi / 2, 1e-12);
  EXPECT_EQ(tree.Origin.y, 5600100);
  EXPECT_EQ(tree.LevelName, "Drzewa");

  const auto& well = As<CmCircleEntity>(model, 6, CmKind::Circle);
  EXPECT_EQ(well.Radius, 2.5);
  EXPECT_EQ(well.Centre.z, 0.5);
  const auto& bend = As<CmArcEntity>(model, 7, CmKind::Arc);
  EXPECT_NEAR(bend.StartAngle, 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(bend.SweepAngle, kPi, 1e-12);
  EXPECT_EQ(bend.Radius, 4);

  const auto& point = As<CmSymbolEntity>(model, 8, CmKind::Symbol);  // a zero-length line
  EXPECT_EQ(point.SymbolName, "");
  EXPECT_EQ(point.Origin.z, 12.5);
  EXPECT_EQ(point.ElementId, IdOf(Record("POINT")));
}

TEST_F(SimulatedMicroStation, BothRoutesNameElementsByTheirIdsAndCarryTheirAttachedData) {
  // Before version 10 the BASIC macro names elements by file position; the
  // link then asks the drawing for their IDs and attached data.
  cadlink::CadLink& link = Link(kVersion8);
  ElementDumpMacroRequest request;
  request.platform = cadlink::kMicroStation8;
  request.dumpPath = (MakeScratchFolder("dump") / "basic").string();
  std::string source;
  // The macro is built as lines, joined with newlines and run by the simulator; it writes the dump
  // that ReadElementDump reads back.
  for (const std::string& line : BuildElementDumpMacro(request)) source += line + "\n";
  ASSERT_EQ(cadsim::RunMicroStationMacro(session_, source), "");
  const auto basic = ReadElementDump(request.dumpPath);
  ASSERT_NE(basic, nullptr);
  EXPECT_EQ(basic->GetEntity(0)->ElementId, "0");  // the file position
  ASSERT_TRUE(link.OpenCadConnection());
  // Replaces the file-position names with element IDs and fills in attached data, looked up
  // through the open connection.
  ResolveElementIds(*basic, *cadlink::MakeElementLookup(link));
  link.CloseCadConnection();

  const DrawingRead com = cadlink::ReadDrawingElements(Link(kVersion10), cadlink::kScopeAll, {});
  ASSERT_NE(com.entities, nullptr) << com.failure;
  ASSERT_EQ(basic->Count(), com.entities->Count());
  // Element by element, both routes must agree on kind, ID, attached data, level and colour.
  for (std::size_t i = 0; i < com.entities->Count(); ++i) {
    SCOPED_TRACE(i);
    const CmEntity& a = *basic->GetEntity(i);
    const CmEntity& b = *com.entities->GetEntity(i);
    EXPECT_EQ(a.Kind(), b.Kind());
    EXPECT_EQ(a.ElementId, b.ElementId);
    EXPECT_EQ(a.XData, b.XData);
    EXPECT_EQ(a.LevelName, b.LevelName);
    EXPECT_EQ(a.Color, b.Color);
  }
  EXPECT_EQ(basic->GetEntity(0)->XData, "road 7");
}

TEST_F(SimulatedMicroStation, ScopesOfTheWalk) {
  cadlink::CadLink& link = Link(kVersion10);
  // 2: the elements on the level of the last one
  DrawingRead read = cadlink::ReadDrawingElements(link, cadlink::kScopeLastGroup, {});
  ASSERT_NE(read.entities, nullptr) << read.failure;
  ASSERT_EQ(read.entities->Count(), 1u);
  EXPECT_EQ(read.entities->GetEntity(0)->LevelName, "Punkty");
  // 4: one element by its ID; without post-processing it carries no identity
  const Entity& well = Record("CIRCLE");
  read = cadlink::ReadDrawingElements(link, cadlink::kScopeByIdentity, QString::fromStdString(IdOf(well)));
  ASSERT_NE(read.entities, nullptr) << read.failure;
  ASSERT_EQ(read.entities->Count(), 1u);
  EXPECT_EQ(read.entities->GetEntity(0)->ElementId, IdOf(well));
  // Adding kNoPostProcessing to the scope still finds the element and its kind, but leaves its
  // ElementId empty.
  read = cadlink::ReadDrawingElements(link, cadlink::kScopeByIdentity + cadlink::kNoPostProcessing,
                                      QString::fromStdString(IdOf(well)));
  ASSERT_NE(read.entities, nullptr) << read.failure;
  EXPECT_EQ(read.entities->GetEntity(0)->ElementId, "");
  EXPECT_EQ(read.entities->GetEntity(0)->Kind(), CmKind::Circle);
  // an ID no element has; a reference file the design file does not attach
  read = cadlink::ReadDrawingElements(link, cadlink::kScopeByIdentity, QStringLiteral("1"));
  EXPECT_EQ(read.entities, nullptr);
  // The fourth argument names a reference file the design file does not attach, so nothing is
  // read.
  read = cadlink::ReadDrawingElements(link, cadlink::kScopeAll, {}, QStringLiteral("1"));
  EXPECT_EQ(read.entities, nullptr);
  // 1: the selection
  session_.QueueAnswers({{cadsim::InputAnswer::Kind::Select, {}, {}, {well.handle, Record("ARC").handle}, false}});
  read = cadlink::ReadDrawingElements(link, cadlink::kScopeSelection, {});
  ASSERT_NE(read.entities, nullptr) << read.failure;
  ASSERT_EQ(read.entities->Count(), 2u);
  EXPECT_EQ(read.entities->GetEntity(1)->Kind(), CmKind::Arc);
}

TEST_F(SimulatedMicroStation, AnElementTheObjectModelFailsOnKeepsWhatItCouldTell) {
  // Failing CreateTextElement1 takes away the sample text used to decode newer justifications, and
  // failing GetVertices empties the lines.
  context_.behaviour.failingMembers = {QStringLiteral("CreateTextElement1"), QStringLiteral("GetVertices")};
  const DrawingRead read = cadlink::ReadDrawingElements(Link(kVersion10), cadlink::kScopeAll, {});
  ASSERT_NE(read.entities, nullptr) << read.failure;
  // without the sample text a newer justification stays unknown: left-baseline
  EXPECT_EQ(As<CmTextEntity>(*read.entities, 3, CmKind::Text).Justification, 25);
  // without vertices the lines hold none, and the others are all there
  EXPECT_EQ(As<CmPolylineEntity>(*read.entities, 1, CmKind::Polyline).Vertices.size(), 0u);
  // Failing members do not drop elements: all nine are still read.
  EXPECT_EQ(read.entities->Count(), 9u);
}

TEST_F(SimulatedMicroStation, TwoPointLinesOfTheLastGroupOnly) {
  Drawing d = Plan();
  Entity triple = Make("LWPOLYLINE", "Linie", {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}});
  d.Add(triple);
  // Three two-point lines on level Linie, added last with the three-point polyline, so the last
  // group holds them and only they match kDumpTwoPointLines.
  for (int i = 0; i < 3; ++i) d.Add(Make("LINE", "Linie", {{10.0 + i, 20, 0}, {30, 40.0 + i, 0}}));
  Open(d);
  const cadlink::PointsDumpResult dump = cadlink::DumpPoints(Link(kVersion10), kDumpTwoPointLines, cadlink::kPointsLastGroup);
  ASSERT_EQ(dump.status, 1);
  std::ifstream in(dump.path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // One line per vertex: its index within the element (0 for the start, 1 for the end), x, y, z
  // and a trailing 0; the three-point polyline is absent.
  EXPECT_EQ(text,
            "0 10.000000 20.000000 0.000000 0\n1 30.000000 40.000000 0.000000 0\n"
            "0 11.000000 20.000000 0.000000 0\n1 30.000000 41.000000 0.000000 0\n"
            "0 12.000000 20.000000 0.000000 0\n1 30.000000 42.000000 0.000000 0\n");
  // The dump file is removed so no runtime files are left behind.
  QFile::remove(QString::fromStdString(dump.path));
}

TEST_F(SimulatedMicroStation, KindsOfElementsForThePointExtraction) {
  cadlink::CadLink& link = Link(kVersion10);
  ASSERT_TRUE(link.OpenCadConnection());
  const cadlink::Variant model = automation_.Get(link.app, QStringLiteral("ActiveModelReference"));
  // Each drawing type is paired with the code EntityKind must return for its element; arcs and
  // cells both give 0.
  const std::pair<const char*, int> cases[] = {{"LINE", 2}, {"LWPOLYLINE", 2}, {"TEXT", 33}, {"MTEXT", 33},
                                               {"CIRCLE", 7}, {"ARC", 0},       {"INSERT", 0}};
  for (const auto& [type, kind] : cases) {
    const cadlink::Variant element = automation_.Call(
        model, QStringLiteral("GetElementByID"), {static_cast<qint64>(std::stoull(Record(type).handle, nullptr, 16))});
    EXPECT_EQ(cadlink::EntityKind(link, element), kind) << type;
  }
  link.CloseCadConnection();
}

TEST_F(SimulatedMicroStation, AttachedDataNeedOleAutomationAndYieldToTheStoreBesideTheDesignFile) {
  cadlink::CadLink& link = Link(kVersion10);
  ASSERT_TRUE(link.OpenCadConnection());
  const cadlink::Variant road = link.Exchange().ElementFromHandle(QString::fromStdString(IdOf(Record("LINE"))), 0);
  ASSERT_TRUE(road.IsObject());
  cadlink::AttachedData data = cadlink::ReadXData(link, road, QStringLiteral("ZELMAT"));
  EXPECT_TRUE(data.found);
  EXPECT_EQ(data.text, "road 7");
  data = cadlink::ReadXData(link, road, QStringLiteral("INNA"));
  // An application with no data on the element still counts as found, with empty text.
  EXPECT_TRUE(data.found);
  EXPECT_EQ(data.text, "");
  link.settings.useAxAuto = false;
  // Without OLE automation the attached data cannot be read at all.
  EXPECT_FALSE(cadlink::ReadXData(link, road, QStringLiteral("ZELMAT")).found);
  link.settings.useAxAuto = true;
  // With the store the element itself is not asked.
  std::ofstream(ElementDataStorePath(path_)) << "store";
  data = cadlink::ReadXData(link, road, QStringLiteral("ZELMAT"));
  EXPECT_NE(data.text, "road 7");
  link.CloseCadConnection();
}

// Kraków in 2000/7: the walk against PROJ, every point within a millimetre.
TEST_F(SimulatedMicroStation, TheWalkTransformsEveryElementAsProjDoes) {
  Drawing d;
  d.blocks.push_back({"S", {0, 0, 0}, {Make("CIRCLE", "0", {{0, 0, 0}})}});
  d.blocks.back().entities[0].radius = 1;
  // A polyline spanning some 36 km, so a transform that is not applied point by point would drift
  // far beyond a millimetre.
  d.Add(Make("LWPOLYLINE", "1", {{7424000, 5548000, 1}, {7440000, 5560000, 2}, {7460000, 5585000, 3}}));
  Entity parcel = Make("LWPOLYLINE", "1", {{7424200, 5548000, 0}, {7424260, 5548000, 0}, {7424260, 5548040, 0}});
  parcel.closed = true;
  d.Add(parcel);
  Entity level = Make("TEXT", "2", {{7424500, 5548100, 0}, {0, 0, 0}});
  level.text = "A", level.height = 2;
  d.Add(level);
  Entity turned = level;
  turned.handle.clear();
  turned.text = "B", turned.rotation = 0.5, turned.points[0].x = 7424520;
  d.Add(turned);
  Entity cell = Make("INSERT", "3", {{7424600, 5548100, 0}});
  cell.name = "S";
  d.Add(cell);
  Entity bend = Make("ARC", "4", {{7424300, 5548100, 0}});
  bend.radius = 20, bend.startAngle = 0.2, bend.endAngle = 1.5;
  d.Add(bend);
  Open(d);
  // A copy taken before the walk, so every result is compared with PROJ applied to the original
  // points.
  const Drawing before = session_.Document();

  ProjTransform2000To1992 proj;
  ASSERT_TRUE(proj.Ready());
  cadtransform::AbortTest aborted;
  cadlink::CadLink& link = Link(kVersion10);
  link.OpenCadConnection();
  link.GetCadVersion();  // as connecting to a detected MicroStation V8 does
  cadtransform::DrawingTransformContext context{link, automation_, proj, {}, aborted};
  const cadtransform::DrawingTransformReport report = cadtransform::TransformOpenDrawing(context);
  link.CloseCadConnection();
  EXPECT_EQ(report.route, cadtransform::DrawingRoute::Com);
  EXPECT_TRUE(report.started);
  // Six elements: two polylines, two texts, a cell and an arc; the block's circle is not among
  // them.
  EXPECT_EQ(report.entities, 6);
  EXPECT_EQ(report.changed, 6);

  // PROJ takes (northing, easting), so the result's y goes to the vertex's x and its x to y; the
  // height is kept.
  const auto expected = [&proj](const Vertex& v) {
    const TransformedPoint t = proj.Transform(v.y, v.x);
    EXPECT_TRUE(t.ok);
    return Vertex{t.y, t.x, v.z, 0};
  };
  const auto near = [&](const Vertex& actual, const Vertex& source) {
    const Vertex e = expected(source);
    EXPECT_NEAR(actual.x, e.x, 0.001);
    EXPECT_NEAR(actual.y, e.y, 0.001);
    EXPECT_EQ(actual.z, e.z);
  };
  const Drawing& after = session_.Document();
  for (std::size_t i = 0; i < 2; ++i)
    for (std::size_t k = 0; k < 3; ++k) near(after.entities[i].points[k], before.entities[i].points[k]);
  EXPECT_TRUE(after.entities[1].closed);
  // The local grid rotation and scale at the arc's centre.
  const Vertex& centre = before.entities[5].points[0];
  const Vertex a = expected(centre), b = expected({centre.x, centre.y + 10, 0, 0});
  // The image of a 10 m step north gives the local grid: its angle from north, negated, is the
  // rotation theta, and its length over 10 is the scale.
  const double theta = -std::atan2(b.x - a.x, b.y - a.y), scale = std::hypot(b.x - a.x, b.y - a.y) / 10;
  near(after.entities[2].points[0], before.entities[2].points[0]);
  EXPECT_EQ(after.entities[2].rotation, 0);  // unrotated texts stay so
  EXPECT_EQ(after.entities[2].height, 2);    // texts are never scaled
  near(after.entities[3].points[0], before.entities[3].points[0]);
  EXPECT_NEAR(after.entities[3].rotation, 0.5 + theta, 1e-6);
  near(after.entities[4].points[0], before.entities[4].points[0]);
  EXPECT_EQ(after.entities[4].rotation, 0);  // an unrotated cell keeps its rotation
  EXPECT_EQ(after.entities[4].scaleX, 1);    // and its size
  near(after.entities[5].points[0], centre);
  // The arc is the one element whose radius is scaled, by the local scale at its centre.
  EXPECT_NEAR(after.entities[5].radius, 20 * scale, 1e-6);
  // Its start angle turns by theta, like a rotated text.
  EXPECT_NEAR(after.entities[5].startAngle, 0.2 + theta, 1e-9);
}

TEST_F(SimulatedMicroStation, ManyElementsKeepTheirIdsAndAStopComesBetweenElements) {
  // IDs start at 256 here: with 300 elements many are file positions too,
  // and a look-up by file position would give other elements' IDs.
  constexpr int kCount = 300;
  Drawing d;
  // Lines at eastings 7424000 + i, so after the walk a changed element is easy to tell from an
  // untouched one.
  for (int i = 0; i < kCount; ++i) d.Add(Make("LINE", "1", {{7424000.0 + i, 5548000, 0}, {7424000.0 + i, 5548010, 0}}));
  Open(d);
  const DrawingRead read = cadlink::ReadDrawingElements(Link(kVersion10), cadlink::kScopeAll, {});
  ASSERT_NE(read.entities, nullptr) << read.failure;
  ASSERT_EQ(read.entities->Count(), static_cast<std::size_t>(kCount));
  // The first, an inner and the last element must carry their own IDs.
  for (int i : {0, 44, kCount - 1})
    EXPECT_EQ(read.entities->GetEntity(static_cast<std::size_t>(i))->ElementId, IdOf(d.entities[static_cast<std::size_t>(i)]));

  ProjTransform2000To1992 proj;
  int asked = 0;
  cadtransform::AbortTest aborted = [&asked] { return ++asked == 3; };  // before the 201st element
  cadlink::CadLink& link = Link(kVersion10);
  link.OpenCadConnection();
  link.GetCadVersion();
  cadtransform::DrawingTransformContext context{link, automation_, proj, {}, aborted};
  const cadtransform::DrawingTransformReport report = cadtransform::TransformOpenDrawing(context);
  link.CloseCadConnection();
  EXPECT_TRUE(report.aborted);
  EXPECT_EQ(report.entities, 200);
  EXPECT_EQ(report.changed, 200);
  // Element 199 is the last one transformed; element 200 still has its original easting.
  EXPECT_NE(session_.Document().entities[199].points[0].x, 7424199);
  EXPECT_EQ(session_.Document().entities[200].points[0].x, 7424200);
}

}  // namespace
}  // namespace velmora::test
