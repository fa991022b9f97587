// The points dump of TurboCAD, DesignCAD and CorelDRAW against velmora-cadsim
// on a virtual X display: each element kind of each program by scope (the
// whole drawing, the last group, the selection), record for record.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include "DxfFile.h"
#include "LinkTestSupport.h"
#include "cadlink/CadLink.h"
#include "cadlink/DrawingPoints.h"
#include "cadlink/LinkConnection.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketFolder.h"
#include "cadlink/X11Desktop.h"
#include "drawing/PointsDump.h"
#include "SimulatorProcess.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"

namespace velmora::cadlink {
namespace {

// How long WindowShown waits for a window title: 15 s.
constexpr int kWindowMs = 15000;

// An old line on layer 3, then on layer 7: a line, a three-vertex polyline, a
// text, a block reference, a point and a two-paragraph text.
QString DrawGroup() {
  // The layer-3 line comes first and the rest go on layer 7. The dumps treat layer 7 as the last
  // group, or as CorelDRAW's active layer.
  cadsim::Drawing d;
  // Returns the entity as added to the drawing, so a caller can set its text or block name in the
  // same statement.
  const auto add = [&d](const char* type, const char* layer, std::vector<cadsim::Vertex> points) -> cadsim::Entity& {
    cadsim::Entity e;
    e.type = type;
    e.layer = layer;
    e.points = std::move(points);
    return d.Add(e);
  };
  // The block ZNAK is empty, and the INSERT below refers to it by name.
  cadsim::Block mark;
  mark.name = "ZNAK";
  d.blocks.push_back(mark);
  add("LINE", "3", {{1, 2, 0, 0}, {3, 4, 0, 0}});
  add("LINE", "7", {{10.5, 20.25, 0, 0}, {11, 21, 0, 0}});
  add("LWPOLYLINE", "7", {{0, 0, 0, 0}, {5, 0, 0, 0}, {5, 5, 0, 0}});
  add("TEXT", "7", {{7, 8, 0, 0}, {0, 0, 0, 0}}).text = "Opis";
  add("INSERT", "7", {{9, 9.5, 0, 0}}).name = "ZNAK";
  add("POINT", "7", {{12, 13, 0, 0}});
  // The DXF paragraph mark splits the text into two paragraphs. CorelDRAW writes it back as ';'.
  add("MTEXT", "7", {{14, 15, 0, 0}}).text = "Dwa\\Pwiersze";
  // Each SetUp writes a new copy in a scratch folder.
  const std::string path = (velmora::test::MakeScratchFolder("group") / "group.dxf").string();
  EXPECT_TRUE(cadsim::SaveDxf(path, d).ok);
  return QString::fromStdString(path);
}

// One expected dump: the dump kind and scope, the status DumpPoints must return, and the file text
// expected when the status is 1.
struct Dump {
  int kind, scope;
  int status;
  const char* text;
};

class OtherCadPointsEndToEnd : public ::testing::Test {
 protected:
  // The display is opened once for the suite without OpenDesktop's retry, so if no display
  // answers, every test skips.
  static void SetUpTestSuite() { shared_ = new X11Desktop; }
  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }
  void SetUp() override {
    test::UseFreshRuntimeFolder();
    ASSERT_TRUE(EnsureSocketFolder().isEmpty());
    if (!desktop_.Unavailable().isEmpty()) GTEST_SKIP() << desktop_.Unavailable().toStdString();
    drawing_ = DrawGroup();
  }
  static SocketAutomationOptions Options() {
    SocketAutomationOptions options;
    options.timeouts = {1000, 5000};
    options.busyLimitMs = 10000;
    options.createWaitMs = 3000;
    return options;
  }
  // No registry value is written and InitCadLink is not called. DumpPoints is given this link with
  // automation switched on.
  CadLink& Link(int code) {
    CadLinkServices services;
    services.automation = &automation_;
    services.desktop = &desktop_;
    services.linkDialogs = &dialogs_;
    services.userDialogs = &questions_;
    services.applicationTitle = QStringLiteral("Velmora");
    link_ = std::make_unique<CadLink>(services);
    link_->platform = code;
    link_->interactive = false;
    link_->settings.useAxAuto = true;
    return *link_;
  }
  // Polls the top-level windows every 20 ms, for up to 15 s, until a visible one has `text` in its
  // title.
  bool WindowShown(const QString& text) {
    QDeadlineTimer deadline(kWindowMs);
    while (!deadline.hasExpired()) {
      for (const DesktopWindow& w : desktop_.TopLevelWindows())
        if (w.visible && w.title.contains(text)) return true;
      QThread::msleep(20);
    }
    return false;
  }
  // Selects items of a collection reached from the active document by
  // `path` (members in turn), on a connection of the test's own.
  void Select(const QString& progId, const char* document, const QStringList& path, const std::vector<int>& items) {
    LinkConnection probe;
    ASSERT_TRUE(probe.Open(SocketKind::Ole, progId, QStringLiteral("test")).ok());
    Variant object = probe.Get(ObjectRef::Application(), QString::fromLatin1(document)).value;
    for (const QString& member : path) object = probe.Get(object.ToObject(), member).value;
    for (int i : items) {
      const Variant item = probe.Call(object.ToObject(), QStringLiteral("Item"), {i}).value;
      ASSERT_TRUE(probe.Set(item.ToObject(), QStringLiteral("Selected"), true).ok());
    }
  }
  // For each dump the status must match. Status 1 reads the dump file, compares it with the
  // expected text and deletes it. Any other status must leave no file path. After all the dumps
  // the link must have closed its connection.
  void ExpectDumps(CadLink& link, const std::vector<Dump>& dumps) {
    for (const Dump& d : dumps) {
      SCOPED_TRACE(testing::Message() << "kind " << d.kind << ", scope " << d.scope);
      const PointsDumpResult result = DumpPoints(link, d.kind, d.scope);
      ASSERT_EQ(result.status, d.status);
      if (d.status != 1) {
        EXPECT_TRUE(result.path.empty());
        continue;
      }
      QFile file(QString::fromStdString(result.path));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll().toStdString(), d.text);
      file.remove();
    }
    EXPECT_FALSE(link.connectionOpen);
  }

  static inline X11Desktop* shared_ = nullptr;
  SocketAutomation automation_{Options()};
  // Refers to the suite's shared display, which SetUpTestSuite creates before any fixture is
  // built.
  X11Desktop& desktop_ = *shared_;
  test::ScriptedLinkDialogs dialogs_;
  ScriptedDialogs questions_{DialogAnswer::No};
  std::unique_ptr<CadLink> link_;
  QString drawing_;
};

// Records as the TurboCAD and DesignCAD routes write them.
const char kLastGroupTwoPoints[] =
    "0 10.500000 20.250000 0.000000 0\n1 11.000000 21.000000 0.000000 0\n"
    "0 0.000000 0.000000 0.000000 0\n1 5.000000 0.000000 0.000000 0\n";
// Each vertex of the three-vertex polyline, numbered 0 to 2.
const char kPolylineVertices[] =
    "0 0.000000 0.000000 0.000000 0\n1 5.000000 0.000000 0.000000 0\n2 5.000000 5.000000 0.000000 0\n";
// The point, then the text on its own line. The paragraph mark of the second text is written as it
// stands.
const char kTexts[] = "7.000000 8.000000 0.000000 0\nOpis\n14.000000 15.000000 0.000000 0\nDwa\\Pwiersze\n";
const char kBlock[] = "9.000000 9.500000 0.000000 0\nZNAK\n";

// Platform 31 is TurboCAD, reached over automation.
TEST_F(OtherCadPointsEndToEnd, TurboCadGraphicsByTypeName) {
  velmora::test::SimulatorProcess sim({"--platform", "31", "--drawing", drawing_});
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, QStringLiteral("TurboCAD.Application")));
  CadLink& link = Link(31);
  // A dump of the whole drawing includes the layer-3 line, unlike the last-group dump.
  const std::string everyLine = std::string("0 1.000000 2.000000 0.000000 0\n1 3.000000 4.000000 0.000000 0\n") +
                                "0 10.500000 20.250000 0.000000 0\n1 11.000000 21.000000 0.000000 0\n" +
                                kPolylineVertices;
  ExpectDumps(link, {
                        {kDumpTwoPointLines, kPointsLastGroup, 1, kLastGroupTwoPoints},
                        {kDumpLineVertices, kPointsAll, 1, everyLine.c_str()},
                        {kDumpAllVertices, kPointsAll, 1, everyLine.c_str()},  // as kind 4 off MicroStation
                        {kDumpTexts, kPointsLastGroup, 1, kTexts},
                        {kDumpCells, kPointsAll, 1, kBlock},
                        {kDumpPointElements, kPointsLastGroup, 1, "12.000000 13.000000 0.000000 0\n"},
                        {kDumpSinglePoints, kPointsAll, -100, ""},
                        {kDumpLineVertices, kPointsSelection, 1, ""},  // nothing selected
                    });
  Select(QStringLiteral("TurboCAD.Application"), "ActiveDrawing", {"Graphics"}, {2, 3});  // polyline, text
  ExpectDumps(link, {
                        {kDumpLineVertices, kPointsSelection, 1, kPolylineVertices},
                        {kDumpTexts, kPointsSelection, 1, "7.000000 8.000000 0.000000 0\nOpis\n"},
                    });
}

// Platform 41 is DesignCAD. Unlike TurboCAD, its point-element dump over the whole drawing gives
// an empty file.
TEST_F(OtherCadPointsEndToEnd, DesignCadEntitiesByType) {
  velmora::test::SimulatorProcess sim({"--platform", "41", "--drawing", drawing_});
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, QStringLiteral("DesignCAD.Application")));
  CadLink& link = Link(41);
  ExpectDumps(link, {
                        {kDumpTwoPointLines, kPointsLastGroup, 1, kLastGroupTwoPoints},
                        {kDumpLineVertices, kPointsLastGroup, 1,
                         (std::string("0 10.500000 20.250000 0.000000 0\n1 11.000000 21.000000 0.000000 0\n") +
                          kPolylineVertices)
                             .c_str()},
                        {kDumpTexts, kPointsAll, 1, kTexts},
                        {kDumpCells, kPointsLastGroup, 1, kBlock},
                        {kDumpPointElements, kPointsAll, 1, ""},
                        {kDumpSinglePoints, kPointsAll, -100, ""},
                    });
  // Items 1 and 5 are the layer-3 line and the block reference, so the two-point dump gives only
  // the old line's two vertices.
  Select(QStringLiteral("DesignCAD.Application"), "ActiveDocument", {"Entities"}, {1, 5});  // old line, block
  ExpectDumps(link, {
                        {kDumpTwoPointLines, kPointsSelection, 1,
                         "0 1.000000 2.000000 0.000000 0\n1 3.000000 4.000000 0.000000 0\n"},
                        {kDumpCells, kPointsSelection, 1, kBlock},
                    });
}

// Platform 60 is CorelDRAW. It writes ten decimals and writes z as a bare 0.
TEST_F(OtherCadPointsEndToEnd, CorelDrawShapesWithTenDecimals) {
  velmora::test::SimulatorProcess sim({"--platform", "60", "--drawing", drawing_});
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, QStringLiteral("CorelDRAW.Application")));
  ASSERT_TRUE(WindowShown(QStringLiteral("CorelDRAW")));  // CorelDRAW is found by its window's title
  CadLink& link = Link(60);
  const char connector[] = "0 10.5000000000 20.2500000000 0 0\n1 11.0000000000 21.0000000000 0 0\n";
  const char curve[] = "0 0.0000000000 0.0000000000 0 0\n1 5.0000000000 0.0000000000 0 0\n"
                       "2 5.0000000000 5.0000000000 0 0\n";
  // The paragraph mark comes back as ';'.
  const char text[] = "14.0000000000 15.0000000000 0 0\nDwa;wiersze\n";
  ExpectDumps(link, {
                        // the active layer: the line is a connector, the polyline a curve
                        {kDumpTwoPointLines, kPointsLastGroup, 1,
                         "0 10.5000000000 20.2500000000 0 0\n1 11.0000000000 21.0000000000 0 0\n"
                         "0 0.0000000000 0.0000000000 0 0\n1 5.0000000000 0.0000000000 0 0\n"},
                        // every layer of the page
                        {kDumpLineVertices, kPointsAll, 1,
                         (std::string("0 1.0000000000 2.0000000000 0 0\n1 3.0000000000 4.0000000000 0 0\n") +
                          connector + curve)
                             .c_str()},
                        {kDumpTexts, kPointsLastGroup, 1,
                         (std::string("7.0000000000 8.0000000000 0 0\nOpis\n") + text).c_str()},
                        {kDumpCells, kPointsAll, -100, ""},
                        {kDumpPointElements, kPointsAll, -100, ""},
                        {kDumpSinglePoints, kPointsAll, -100, ""},
                        {kDumpAllVertices, kPointsLastGroup, 1, (std::string(connector) + curve).c_str()},
                    });
  // On the active layer, items 1 and 6 are the line (a connector) and the two-paragraph text,
  // counted from 1.
  Select(QStringLiteral("CorelDRAW.Application"), "ActiveDocument", {"ActiveLayer", "Shapes"}, {1, 6});
  ExpectDumps(link, {
                        {kDumpTwoPointLines, kPointsSelection, 1, connector},
                        {kDumpTexts, kPointsSelection, 1, text},
                    });
}

}  // namespace
}  // namespace velmora::cadlink
