// Reading the drawing open in velmora-cadsim through the CAD link on a virtual
// X display, through the link's socket automation and DDE client: the LISP entity dump, the MicroStation BASIC element dump, and
// control points taken from ten lines drawn as the last group, on each route
// (VBA request, ActiveX walk, MicroStation BASIC macro, MicroStation 10's
// object model).
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "DxfFile.h"
#include "LinkTestSupport.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/DrawingPoints.h"
#include "cadlink/DrawingReaders.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketDdeClient.h"
#include "cadlink/SocketFolder.h"
#include "common/Numbers.h"
#include "controlpoints/ControlPointTable.h"
#include "drawing/PointsDump.h"
#include "session/LineControlPoints.h"
#include "support/ScriptedDialogs.h"
#include "SimulatorProcess.h"
#include "support/TestFolders.h"

namespace velmora::cadlink {
namespace {

// Each test expects the drawing to hold kLines + 2 entities, the older layer-3 line and the text
// coming first, and the table to get rows 1 to kLines.
constexpr int kLines = 10;

// Ten lines from source to target points on layer (level) 7, drawn after an
// older line on layer 3 and a text.
QString DrawLines() {
  // Entities are added in drawing order, so the layer-7 lines are the last group and sit at
  // indexes 2 to kLines + 1, behind the line at 0 and the text at 1.
  cadsim::Drawing d;
  // The returned reference is used only once, on the TEXT line, to set its string before the next
  // entity is added.
  const auto add = [&d](const char* type, const char* layer, std::vector<cadsim::Vertex> points) -> cadsim::Entity& {
    cadsim::Entity e;
    e.type = type;
    e.layer = layer;
    e.points = std::move(points);
    return d.Add(e);
  };
  add("LINE", "3", {{7400000, 5500000, 0, 0}, {7400001, 5500001, 0, 0}});
  add("TEXT", "3", {{7400010, 5500010, 0, 0}, {0, 0, 0, 0}}).text = "Punkty";
  // Line i runs from (7500000.125 + i, 5600000.5 + 2i) to (7500100 + i, 5600200.25 + 2i); the
  // fractions make a swapped or rounded coordinate show up in the table strings.
  for (int i = 0; i < kLines; ++i)
    add("LINE", "7", {{7500000.125 + i, 5600000.5 + 2 * i, 0, 0}, {7500100.0 + i, 5600200.25 + 2 * i, 0, 0}});
  // A save failure is only recorded, so the tests still run and then fail against the path.
  const std::string path = (velmora::test::MakeScratchFolder("drawing") / "lines.dxf").string();
  EXPECT_TRUE(cadsim::SaveDxf(path, d).ok);
  return QString::fromStdString(path);
}

class Simulator : public velmora::test::SimulatorProcess {
 public:
  Simulator(const QString& code, const QString& drawing)
      : SimulatorProcess({QStringLiteral("--platform"), code, QStringLiteral("--drawing"), drawing}) {}
};

class DrawingReadersEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The simulator needs an X display, so without one every test in the fixture is skipped.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
    // The runtime folder is replaced before the socket folder is ensured; an empty message means
    // the folder is ready.
    test::UseFreshRuntimeFolder();
    ASSERT_TRUE(EnsureSocketFolder().isEmpty());
    drawing_ = DrawLines();
  }
  // Each call replaces the automation and the link; the link keeps pointers to automation_,
  // dialogs_ and questions_, which are declared before link_ and so outlive it.
  CadLink& Link(int platform, bool ole) {
    SocketAutomationOptions options;
    options.timeouts = {1000, 5000};
    options.busyLimitMs = 10000;
    options.createWaitMs = 3000;
    automation_ = std::make_unique<SocketAutomation>(options);
    CadLinkServices services;
    services.automation = automation_.get();
    services.makeDdeClient = [] { return std::make_unique<SocketDdeClient>(LinkTimeouts{1000, 5000}, 10000); };
    services.linkDialogs = &dialogs_;
    services.userDialogs = &questions_;
    services.applicationTitle = QStringLiteral("Velmora");
    link_ = std::make_unique<CadLink>(services);
    link_->platform = platform;
    link_->settings.useAxAuto = ole;
    link_->interactive = false;
    // Only platform 12, the AutoCAD code in these tests, gets a command prefix; the other
    // platforms get none.
    link_->cancelPrefix = platform == 12 ? QStringLiteral("(command)\r") : QString();
    link_->Exchange().times = {3, 3, 3, 20000, 3000};
    return *link_;
  }
  // The table filled from the points dump of the last group's two-point lines.
  void ExpectTenControlPoints(CadLink& link) {
    // A status of 1 is the only result this check accepts for the last group's two-point lines.
    const PointsDumpResult dump = DumpPoints(link, kDumpTwoPointLines, kPointsLastGroup);
    ASSERT_EQ(dump.status, 1);
    ZmGridModel table = MakeCalGrd();
    // The fill returns the number of rows it added, and it must consume the dump file.
    ASSERT_EQ(FillTableFromLineDump(table, dump.path), kLines);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dump.path)));
    for (int i = 0; i < kLines; ++i) {
      SCOPED_TRACE(i);
      // Rows are 1-based and CAD y (northing) lands in the X columns; for i = 3 the row reads Xp
      // 5600006.500, Yp 7500003.125, Xw 5600206.250, Yw 7500103.000.
      EXPECT_EQ(table.Cell(kColXp, i + 1), FormatFixed(3, 5600000.5 + 2 * i));
      EXPECT_EQ(table.Cell(kColYp, i + 1), FormatFixed(3, 7500000.125 + i));
      EXPECT_EQ(table.Cell(kColXw, i + 1), FormatFixed(3, 5600200.25 + 2 * i));
      EXPECT_EQ(table.Cell(kColYw, i + 1), FormatFixed(3, 7500100.0 + i));
    }
  }

  std::unique_ptr<SocketAutomation> automation_;
  test::ScriptedLinkDialogs dialogs_;
  // Any user question the link asks gets No.
  ScriptedDialogs questions_{DialogAnswer::No};
  std::unique_ptr<CadLink> link_;
  QString drawing_;
};

TEST_F(DrawingReadersEndToEnd, AutoCadLinesBecomeControlPointsOverVbaAndOverActiveX) {
  Simulator sim(QStringLiteral("12"), drawing_);
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, QStringLiteral("AutoCAD.Application")));
  CadLink& link = Link(12, true);
  // The same link reads twice: with the VBA macro preferred, then with useVbaMacro off, so the
  // ActiveX walk must give the very same table.
  link.Exchange().vbaProjectPath = "/opt/Kadrix/Kadrix_1_2.dvb";
  link.settings.useVbaMacro = link.settings.preferVbaMacro = true;
  ExpectTenControlPoints(link);  // the VBA macro ThisDrawing.DumpElements
  link.settings.useVbaMacro = false;
  ExpectTenControlPoints(link);  // entity by entity over ActiveX
}

TEST_F(DrawingReadersEndToEnd, AutoCadDrawingReadsBackThroughTheLispDump) {
  Simulator sim(QStringLiteral("12"), drawing_);
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, QStringLiteral("AutoCAD.Application")));
  CadLink& link = Link(12, true);
  const DrawingRead read = ReadDrawingElements(link, kScopeAll, {});
  ASSERT_NE(read.entities, nullptr) << read.failure;
  // The scope takes every entity, the layer-3 line and the text included.
  ASSERT_EQ(read.entities->Count(), static_cast<std::size_t>(kLines + 2));
  EXPECT_EQ(read.entities->GetEntity(1)->Kind(), CmKind::Text);
  // The last entity, at index kLines + 1, is the line with i = 9, so its end x is 7500109.
  const auto& last = static_cast<const CmPolylineEntity&>(*read.entities->GetEntity(kLines + 1));
  EXPECT_EQ(last.LevelName, "7");
  ASSERT_EQ(last.Vertices.size(), 2u);
  EXPECT_DOUBLE_EQ(last.Vertices[1].x, 7500100.0 + kLines - 1);
}

TEST_F(DrawingReadersEndToEnd, MicroStationLinesAndElementsThroughBasicMacros) {
  Simulator sim(QStringLiteral("1"), drawing_);
  ASSERT_TRUE(sim.Serves(SocketKind::Dde, QStringLiteral("Ustn")));
  // MicroStation on platform 1 is reached over DDE, so the link does not use ActiveX automation.
  CadLink& link = Link(1, false);
  ExpectTenControlPoints(link);
  const DrawingRead read = ReadDrawingElements(link, kScopeAll + kNoPostProcessing, {});
  ASSERT_NE(read.entities, nullptr) << read.failure;
  ASSERT_EQ(read.entities->Count(), static_cast<std::size_t>(kLines + 2));
  EXPECT_EQ(read.entities->GetEntity(1)->Kind(), CmKind::Text);
  ASSERT_EQ(read.entities->GetEntity(2)->Kind(), CmKind::Polyline);
  const auto& line = static_cast<const CmPolylineEntity&>(*read.entities->GetEntity(2));
  // Index 2 is the first layer-7 line (i = 0), whose start northing is 5600000.5.
  EXPECT_EQ(line.ElementId, "2");  // the file position
  ASSERT_EQ(line.Vertices.size(), 2u);
  EXPECT_DOUBLE_EQ(line.Vertices[0].y, 5600000.5);
}

TEST_F(DrawingReadersEndToEnd, MicroStationTenThroughItsObjectModel) {
  // The --behave version argument makes the simulator present MicroStation 10, so the object-model
  // route is taken.
  velmora::test::SimulatorProcess sim({QStringLiteral("--platform"), QStringLiteral("2"), QStringLiteral("--drawing"),
                                       drawing_, QStringLiteral("--behave"), QStringLiteral("version=10.17.02.61")});
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, QStringLiteral("MicroStationDGN.Application")));
  CadLink& link = Link(2, true);
  ExpectTenControlPoints(link);  // only the two-point lines of the last level
  const DrawingRead read = ReadDrawingElements(link, kScopeAll, {});
  ASSERT_NE(read.entities, nullptr) << read.failure;
  cadsim::Drawing held;
  ASSERT_TRUE(cadsim::LoadDxf(drawing_.toStdString(), held).ok);
  // MainEntities gives indexes into held.entities in the order the reader is expected to return
  // them.
  const std::vector<int> records = held.MainEntities();
  ASSERT_EQ(read.entities->Count(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const cadsim::Entity& e = held.entities[static_cast<std::size_t>(records[i])];
    const CmEntity& r = *read.entities->GetEntity(i);
    SCOPED_TRACE(e.handle);
    // The element ID is the DXF handle read as hex and written in decimal, e.g. handle 2F gives
    // "47".
    EXPECT_EQ(r.ElementId, std::to_string(std::stoull(e.handle, nullptr, 16)));  // the element ID
    EXPECT_EQ(r.LevelName, e.layer);
    if (e.type == "TEXT") {
      ASSERT_EQ(r.Kind(), CmKind::Text);
      EXPECT_EQ(static_cast<const CmTextEntity&>(r).TextString, e.text);
      EXPECT_EQ(static_cast<const CmTextEntity&>(r).Origin.x, e.points[0].x);
      continue;
    }
    ASSERT_EQ(r.Kind(), CmKind::Polyline);
    const auto& line = static_cast<const CmPolylineEntity&>(r);
    ASSERT_EQ(line.Vertices.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
      // Exact equality: the object-model route must not round coordinates.
      EXPECT_EQ(line.Vertices[k].x, e.points[k].x);  // every digit
      EXPECT_EQ(line.Vertices[k].y, e.points[k].y);
    }
  }
}

}  // namespace
}  // namespace velmora::cadlink
