// Picking and view control against the real velmora-cadsim on a virtual X
// display: the simulator answers the interactive input from its script, the
// link reads the answers back through its own sockets, DDE client and desktop.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <memory>
#include <thread>

#include "LinkTestSupport.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/CadPicking.h"
#include "cadlink/LinkConnection.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketDdeClient.h"
#include "cadlink/SocketFolder.h"
#include "cadlink/X11Desktop.h"
#include "cadlink/LinkSettings.h"
#include "common/Registry.h"
#include "common/WaitForFile.h"
#include "support/ScriptedDialogs.h"
#include "SimulatorProcess.h"
#include "support/TestFolders.h"

namespace velmora::cadlink {
namespace {

const QString kSample = QStringLiteral(VELMORA_TEST_DATA "/cadsim/sample.dxf");
constexpr int kStartMs = 15000;

// One simulator process with its answers to interactive input; killed at the end.
class Simulator : public velmora::test::SimulatorProcess {
 public:
  Simulator(const QString& code, const QStringList& script, const QStringList& extra = {},
            const QString& drawing = kSample) {
    const QString path =
        QString::fromStdString(velmora::test::MakeScratchFolder("script").string()) + "/script.txt";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(script.join('\n').toUtf8() + '\n');
    file.close();
    Start(QStringList{"--platform", code, "--script", path, "--drawing", drawing} + extra);
  }
};

// The wait dialog: the user presses "Przerwij" at once.
class GivingUpDialog : public WaitDialog {
 public:
  int ShowModal(WaitFileWatch&) override {
    ++shown;
    return kWaitGivenUp;
  }
  int shown = 0;
};

class PickingEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shared_ = new X11Desktop; }
  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }
  void SetUp() override {
    test::UseFreshRuntimeFolder();
    SetProgramWaitDialog(&dialog_);
    ASSERT_TRUE(EnsureSocketFolder().isEmpty());
    if (!desktop_.Unavailable().isEmpty()) GTEST_SKIP() << desktop_.Unavailable().toStdString();
  }
  static SocketAutomationOptions Options() {
    SocketAutomationOptions options;
    options.timeouts = {1000, 5000};
    options.busyLimitMs = 10000;
    options.createWaitMs = 3000;
    return options;
  }
  // A link to the platform `code`, over OLE or DDE.
  CadLink& Link(int code, bool ole) {
    CadLinkServices services;
    services.automation = &automation_;
    services.makeDdeClient = [] { return std::make_unique<SocketDdeClient>(LinkTimeouts{1000, 5000}, 10000); };
    services.desktop = &desktop_;
    services.linkDialogs = &dialogs_;
    services.userDialogs = &questions_;
    services.applicationTitle = QStringLiteral("Velmora");
    link_ = std::make_unique<CadLink>(services);
    link_->platform = code;
    link_->interactive = false;
    WriteRegistryString(RegistryRoot::CurrentUser, PlatformKeyPath(code, 0), "useaxauto",
                        ole ? "1" : "0");
    EXPECT_TRUE(link_->InitCadLink());
    link_->settings.useAxAuto = ole;  // MicroStation's probes choose for themselves
    link_->CloseCadConnection();
    return *link_;
  }
  // The simulator's view centre (CAD x, y), read on a connection of the test's own.
  std::pair<double, double> ViewCentre(const QString& progId) {
    LinkConnection probe;
    if (!probe.Open(SocketKind::Ole, progId, QStringLiteral("test")).ok()) return {-1, -1};
    const Variant doc = probe.Get(ObjectRef::Application(), QStringLiteral("ActiveDocument")).value;
    const VariantList centre =
        probe.Call(doc.ToObject(), QStringLiteral("GetVariable"), {QStringLiteral("VIEWCTR")})
            .value.ToList();
    if (centre.size() < 2) return {-1, -1};
    return {centre[0].ToDouble(), centre[1].ToDouble()};
  }

  // The handle of the drawing's first entity (the line from 5600100.125,
  // 7500100.25 to 5600200.5, 7500150.75), as the simulator numbered it.
  QString FirstEntityHandle(const QString& progId) {
    LinkConnection probe;
    if (!probe.Open(SocketKind::Ole, progId, QStringLiteral("test")).ok()) return {};
    const Variant doc = probe.Get(ObjectRef::Application(), QStringLiteral("ActiveDocument")).value;
    const Variant space = probe.Get(doc.ToObject(), QStringLiteral("ModelSpace")).value;
    const Variant first = probe.Call(space.ToObject(), QStringLiteral("Item"), {0}).value;
    return probe.Get(first.ToObject(), QStringLiteral("Handle")).value.ToString();
  }
  // Waits until a window whose title contains `text` is on the screen.
  bool WindowShown(const QString& text) {
    QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired()) {
      for (const DesktopWindow& w : desktop_.TopLevelWindows())
        if (w.visible && w.title.contains(text)) return true;
      QThread::msleep(20);
    }
    return false;
  }

  void TearDown() override { SetProgramWaitDialog(nullptr); }

  static inline X11Desktop* shared_ = nullptr;
  GivingUpDialog dialog_;
  SocketAutomation automation_{Options()};
  X11Desktop& desktop_ = *shared_;
  test::ScriptedLinkDialogs dialogs_;
  ScriptedDialogs questions_{DialogAnswer::No};
  std::unique_ptr<CadLink> link_;
};

// The platforms whose picks are automation calls: a point, a rectangle dragged
// from the upper right, a cancelled pick, then zoom to a point.
TEST_F(PickingEndToEnd, AutomationRoutesPickAndZoomOnEachPlatform) {
  struct Case {
    int code;
    QString progId;
    QString title;
    QStringList script;  // a point pick, a rectangle, a cancelled point pick
  };
  const QStringList point{"point 5600200.5 7500100.25"};
  const QStringList rectangle{"point 5600300 7500400", "point 5600100 7500200"};
  const std::vector<Case> cases{
      {12, "AutoCAD.Application", "AutoCAD", point + rectangle + QStringList{"cancel"}},
      // TurboCAD's interactive pick asks for a second point too.
      {31, "TurboCAD.Application", "TurboCAD",
       point + QStringList{"cancel"} + rectangle + QStringList{"cancel"}},
      {41, "DesignCAD.Application", "DesignCAD", point + rectangle + QStringList{"cancel"}},
      {60, "CorelDRAW.Application", "CorelDRAW", point + rectangle + QStringList{"cancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    test::UseFreshRuntimeFolder();
    Simulator sim(QString::number(c.code), c.script);
    ASSERT_TRUE(sim.Serves(SocketKind::Ole, c.progId));
    ASSERT_TRUE(WindowShown(c.title));  // CorelDRAW is found by its window's title
    automation_.DisconnectAll();
    CadPicking& picking = Link(c.code, true).Picking();

    const PickedPoint p = picking.PickPoint(QString::fromUtf8("Wskaż punkt:"));
    EXPECT_EQ(p.result, 1);
    EXPECT_DOUBLE_EQ(p.x, 7500100.25);  // X = CAD y
    EXPECT_DOUBLE_EQ(p.y, 5600200.5);   // Y = CAD x

    const PickedRectangle r = picking.PickRectangle(QString::fromUtf8("Zaznacz obszar:"));
    EXPECT_EQ(r.result, 1);
    EXPECT_DOUBLE_EQ(r.xMin, 7500200);
    EXPECT_DOUBLE_EQ(r.yMin, 5600100);
    EXPECT_DOUBLE_EQ(r.yMax, 5600300);
    EXPECT_DOUBLE_EQ(r.xMax, 7500400);

    EXPECT_EQ(picking.PickPoint(QString::fromUtf8("Wskaż punkt:")).result, 0);  // cancelled

    EXPECT_EQ(picking.ZoomToPoint(QString::fromUtf8("Kliknij"), 7500123.5, 5600456.25, 0), 1);
    const auto [cx, cy] = ViewCentre(c.progId);
    EXPECT_NEAR(cx, 5600456.25, 1e-6);
    EXPECT_NEAR(cy, 7500123.5, 1e-6);
    EXPECT_FALSE(link_->connectionOpen);
  }
}

TEST_F(PickingEndToEnd, AutoCadElementPickExtentsAndSamplePoint) {
  // A click on the line, the nearest entity.
  Simulator sim(QStringLiteral("12"), {"entity 5600150.3 7500125.5", "cancel"});
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, QStringLiteral("AutoCAD.Application")));
  const QString line = FirstEntityHandle(QStringLiteral("AutoCAD.Application"));
  ASSERT_FALSE(line.isEmpty());
  CadPicking& picking = Link(12, true).Picking();
  const PickedElement e = picking.PickElement(QString::fromUtf8("Wskaż element:"));
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(e.handle, line);
  EXPECT_DOUBLE_EQ(e.x, 7500125.5);
  EXPECT_DOUBLE_EQ(e.y, 5600150.3);
  EXPECT_EQ(picking.pickedElement.handle, line);
  EXPECT_EQ(picking.PickElement(QString::fromUtf8("Wskaż element:")).result, 0);  // Escape

  const DrawingExtents extents = picking.GetDrawingExtents();
  EXPECT_TRUE(extents.ok);
  EXPECT_LT(extents.xMin, extents.xMax);
  EXPECT_GT(extents.xMin, 7000000);  // northings: CAD y
  EXPECT_LT(extents.yMax, 6000000);  // eastings: CAD x
  const DrawingSamplePoint sample = picking.GetDrawingSamplePoint();
  EXPECT_TRUE(sample.ok);
  EXPECT_GE(sample.x, extents.xMin);
  EXPECT_LE(sample.x, extents.xMax);
  EXPECT_GE(sample.y, extents.yMin);
  EXPECT_LE(sample.y, extents.yMax);

  EXPECT_EQ(picking.ZoomToWindow(7500000, 5600000, 7500100, 5600200), 1);
  const auto [cx, cy] = ViewCentre(QStringLiteral("AutoCAD.Application"));
  EXPECT_DOUBLE_EQ(cx, 5600100);
  EXPECT_DOUBLE_EQ(cy, 7500050);
}

TEST_F(PickingEndToEnd, SimulatorClosedDuringAPickGivesZeroWithoutHanging) {
  // No answer in the script: the simulator waits for a click that never comes.
  Simulator sim(QStringLiteral("12"), {});
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, QStringLiteral("AutoCAD.Application")));
  CadPicking& picking = Link(12, true).Picking();
  const qint64 pid = sim.Pid();
  std::thread closer([pid] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::kill(static_cast<pid_t>(pid), SIGKILL);
  });
  EXPECT_EQ(picking.PickPoint(QString::fromUtf8("Wskaż punkt:")).result, 0);
  closer.join();
  EXPECT_EQ(picking.PickPoint(QString::fromUtf8("Wskaż punkt:")).result, 0);
}

// The AutoCAD family through the LISP routines: AutoCAD and AutoCAD R14 over
// DDE (the routines loaded from a file, the commands typed into the command
// line), IntelliCAD over automation.
TEST_F(PickingEndToEnd, LispRoutesPickPointsRectanglesAndElements) {
  struct Case {
    int code;
    bool ole;
    QString socket;
    SocketKind kind;
  };
  const std::vector<Case> cases{
      {12, false, "AutoCAD.R24.DDE", SocketKind::Dde},
      {11, false, "AutoCAD.R14.DDE", SocketKind::Dde},
      {21, true, "ICAD.Application", SocketKind::Ole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    test::UseFreshRuntimeFolder();
    Simulator sim(QString::number(c.code),
                  {"point 5600200.5 7500100.25", "point 5600300 7500400", "point 5600100 7500200",
                   "entity 5600150.3 7500125.5", "cancel", "point 1 2", "point 3 4"});
    ASSERT_TRUE(sim.Serves(c.kind, c.socket));
    automation_.DisconnectAll();
    CadLink& link = Link(c.code, c.ole);
    CadPicking& picking = link.Picking();

    const PickedPoint p = picking.PickPoint(QString::fromUtf8("Wskaż \"punkt\" w C:\\łące:"));
    EXPECT_EQ(p.result, 1);
    EXPECT_DOUBLE_EQ(p.x, 7500100.25);
    EXPECT_DOUBLE_EQ(p.y, 5600200.5);

    const PickedRectangle r = picking.PickRectangle(QString::fromUtf8("Zaznacz obszar:"));
    EXPECT_EQ(r.result, 1);
    EXPECT_DOUBLE_EQ(r.xMin, 7500200);
    EXPECT_DOUBLE_EQ(r.yMin, 5600100);
    EXPECT_DOUBLE_EQ(r.yMax, 5600300);
    EXPECT_DOUBLE_EQ(r.xMax, 7500400);

    const PickedElement e = picking.PickElement(QString::fromUtf8("Wskaż element:"));
    EXPECT_EQ(e.result, 1);
    EXPECT_FALSE(e.handle.isEmpty());
    EXPECT_DOUBLE_EQ(e.x, 7500125.5);
    EXPECT_DOUBLE_EQ(e.y, 5600150.3);

    EXPECT_EQ(picking.PickPoint(QString::fromUtf8("Wskaż punkt:")).result, 0);  // Escape
    // The routine is sent once: the second pick sends only the two setq lines.
    const PickedPoint again = picking.PickPoint(QString::fromUtf8("Wskaż punkt:"));
    EXPECT_EQ(again.result, 1);
    EXPECT_DOUBLE_EQ(again.x, 2);
    EXPECT_EQ(dialog_.shown, 0);
  }
}

TEST_F(PickingEndToEnd, ZoomAndExtentsOverDdeAndThroughTheWindowOfIntelliCad) {
  for (const auto& [code, socket, kind] :
       {std::tuple{12, QStringLiteral("AutoCAD.R24.DDE"), SocketKind::Dde},
        std::tuple{21, QStringLiteral("ICAD.Application"), SocketKind::Ole}}) {
    SCOPED_TRACE(code);
    test::UseFreshRuntimeFolder();
    Simulator sim(QString::number(code), {});
    ASSERT_TRUE(sim.Serves(kind, socket));
    automation_.DisconnectAll();
    CadPicking& picking = Link(code, kind == SocketKind::Ole).Picking();
    if (kind == SocketKind::Dde) {
      // The extents from the link-side VBA macro's bounding box; the sample point in their middle.
      link_->Exchange().vbaProjectPath = QStringLiteral("/opt/Kadrix/Kadrix_1_2.dvb");
      link_->settings.useVbaMacro = true;
      const DrawingExtents extents = picking.GetDrawingExtents();
      EXPECT_TRUE(extents.ok);
      EXPECT_GT(extents.xMin, 7000000);
      EXPECT_LT(extents.yMax, 6000000);
      const DrawingSamplePoint sample = picking.GetDrawingSamplePoint();
      EXPECT_TRUE(sample.ok);
      EXPECT_DOUBLE_EQ(sample.x, (extents.xMin + extents.xMax) / 2);
    }
    EXPECT_EQ(picking.ZoomToPoint({}, 7500123.5, 5600456.25, 0), 1);
    QThread::msleep(300);  // typed commands run after the execute returns
    const QString progId = code == 12 ? QStringLiteral("AutoCAD.Application") : socket;
    const auto [cx, cy] = ViewCentre(progId);
    EXPECT_NEAR(cx, 5600456.25, 1e-6);
    EXPECT_NEAR(cy, 7500123.5, 1e-6);
  }
}

// MicroStation V7 over DDE and V8 over automation: the BASIC macros.
TEST_F(PickingEndToEnd, MicroStationMacrosPickZoomAndMeasure) {
  struct Case {
    int code;
    bool ole;
    QString socket;
    SocketKind kind;
    QString progId;
  };
  const std::vector<Case> cases{
      {1, false, "Ustn", SocketKind::Dde, "MicroStation.Application"},
      {2, true, "MicroStationDGN.Application", SocketKind::Ole, "MicroStationDGN.Application"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    test::UseFreshRuntimeFolder();
    Simulator sim(QString::number(c.code),
                  {"point 5600200.5 7500100.25", "cancel", "point 5600300 7500400",
                   "point 5600100 7500200", "entity 5600150.3 7500125.5"});
    ASSERT_TRUE(sim.Serves(c.kind, c.socket));
    ASSERT_TRUE(sim.Serves(SocketKind::Ole, c.progId));
    automation_.DisconnectAll();
    CadPicking& picking = Link(c.code, c.ole).Picking();

    // A quote in the prompt reaches the macro as a blank.
    const PickedPoint p = picking.PickPoint(QString::fromUtf8("Wskaż \"punkt\":"));
    EXPECT_EQ(p.result, 1);
    EXPECT_DOUBLE_EQ(p.x, 7500100.25);
    EXPECT_DOUBLE_EQ(p.y, 5600200.5);
    EXPECT_EQ(picking.PickPoint(QString::fromUtf8("Wskaż punkt:")).result, 0);  // reset

    const PickedRectangle r = picking.PickRectangle(QString::fromUtf8("Zaznacz obszar:"));
    EXPECT_EQ(r.result, 1);
    EXPECT_DOUBLE_EQ(r.xMin, 7500200);
    EXPECT_DOUBLE_EQ(r.yMax, 5600300);

    const PickedElement e = picking.PickElement(QString::fromUtf8("Wskaż element:"));
    EXPECT_EQ(e.result, 1);
    EXPECT_EQ(e.handle, QString::number(e.filePosition));
    EXPECT_TRUE(e.model.isEmpty());
    EXPECT_DOUBLE_EQ(e.x, 7500125.5);

    const DrawingExtents extents = picking.GetDrawingExtents();
    EXPECT_TRUE(extents.ok);
    EXPECT_GT(extents.xMin, 7000000);
    EXPECT_LT(extents.yMax, 6000000);

    EXPECT_EQ(picking.ZoomToPoint({}, 7500123.5, 5600456.25, 0), 1);
    QThread::msleep(300);
    auto [cx, cy] = ViewCentre(c.progId);
    EXPECT_NEAR(cx, 5600456.25, 1e-6);
    EXPECT_NEAR(cy, 7500123.5, 1e-6);
    EXPECT_EQ(picking.ZoomToPoint(QString::fromUtf8("Kliknij"), 7500000, 5600000, 0), 1);
    QThread::msleep(300);
    std::tie(cx, cy) = ViewCentre(c.progId);
    EXPECT_NEAR(cx, 5600000, 1e-6);
    EXPECT_NEAR(cy, 7500000, 1e-6);
    EXPECT_EQ(picking.ZoomToWindow(7500000, 5600000, 7500100, 5600200), 1);
    QThread::msleep(300);
    std::tie(cx, cy) = ViewCentre(c.progId);
    EXPECT_NEAR(cx, 5600100, 1e-6);
    EXPECT_NEAR(cy, 7500050, 1e-6);
    EXPECT_EQ(dialog_.shown, 0);
  }
}

TEST_F(PickingEndToEnd, MicroStationDrawingWithoutElementsHasNoExtents) {
  const QString empty =
      QString::fromStdString(velmora::test::MakeScratchFolder("empty").string()) + "/empty.dxf";
  QFile file(empty);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
  file.close();
  Simulator sim(QStringLiteral("1"), {}, {}, empty);
  ASSERT_TRUE(sim.Serves(SocketKind::Dde, QStringLiteral("Ustn")));
  CadPicking& picking = Link(1, false).Picking();
  EXPECT_FALSE(picking.GetDrawingExtents().ok);
  EXPECT_FALSE(picking.GetDrawingSamplePoint().ok);
}

// Answers that never come, come half written or as garbage: 0, no hang.
TEST_F(PickingEndToEnd, LispAnswerFaultsGiveZero) {
  Simulator sim(QStringLiteral("12"), {"point 1 2"});
  ASSERT_TRUE(sim.Serves(SocketKind::Dde, QStringLiteral("AutoCAD.R24.DDE")));
  CadLink& link = Link(12, false);
  CadPicking& picking = link.Picking();
  picking.times.pickSeconds = 1;
  ASSERT_EQ(picking.PickPoint(QStringLiteral("a")).result, 1);  // the routine is loaded now

  // The routine replaced by one that writes garbage, then by one that stops half way.
  for (const char* answer : {"}{ garbage", "\\n\\\"12.5 "}) {
    SCOPED_TRACE(answer);
    ASSERT_GE(link.Exchange().RunLisp(QStringLiteral("(defun C:ZM_GET_POINT2 () (setq f (open zmfp \"a\")) "
                                                     "(princ \"%1\" f) (close f))").arg(answer)),
              1);
    EXPECT_EQ(picking.PickPoint(QStringLiteral("a")).result, 0);
  }
  EXPECT_EQ(dialog_.shown, 0);

  // Nothing written: the wait dialog appears after the time limit and the user gives up.
  ASSERT_GE(link.Exchange().RunLisp(QStringLiteral("(defun C:ZM_GET_POINT2 () (princ))")), 1);
  EXPECT_EQ(picking.PickPoint(QStringLiteral("a")).result, 0);
  EXPECT_EQ(dialog_.shown, 1);
}

TEST_F(PickingEndToEnd, SimulatorClosedDuringALispPickGivesZero) {
  Simulator sim(QStringLiteral("12"), {});
  ASSERT_TRUE(sim.Serves(SocketKind::Dde, QStringLiteral("AutoCAD.R24.DDE")));
  CadPicking& picking = Link(12, false).Picking();
  picking.times.pickSeconds = 3;
  std::thread closer([pid = sim.Pid()] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::kill(static_cast<pid_t>(pid), SIGKILL);
  });
  EXPECT_EQ(picking.PickPoint(QString::fromUtf8("Wskaż punkt:")).result, 0);
  closer.join();
  EXPECT_EQ(dialog_.shown, 1);
}

}  // namespace
}  // namespace velmora::cadlink
