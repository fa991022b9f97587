// An AutoLISP program of Linux played by velmora-cadsim --lisp-only on a
// virtual display: no sockets, only its window and command line. The link
// finds it by its title, types LISP into it and reads the answer files.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cmath>
#include <filesystem>

#include "../cadtransform/ProjTransform.h"
#include "DxfFile.h"
#include "LinkTestSupport.h"
#include "SimulatorProcess.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/CadPicking.h"
#include "cadlink/DrawingReaders.h"
#include "cadlink/LispOnlyLink.h"
#include "cadlink/LispOnlyProgram.h"
#include "cadlink/Platforms.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketDdeClient.h"
#include "cadlink/SocketFolder.h"
#include "cadlink/X11Desktop.h"
#include "cadtransform/DrawingTransform.h"
#include "cadtransform/LispWalk.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

using namespace cadlink;

// How long to wait for the simulator's window to appear, or to go away after a kill.
constexpr int kWindowMs = 15000;
// The startup LISP file, passed after /B when a test wants the routines already defined.
const QString kStartupLisp = QStringLiteral(VELMORA_STARTUP_LISP);

// The simulator as an AutoLISP program: its drawing, its script of answers
// to interactive input and, when given, the start-up file after /B.
class LispOnlySimulator : public SimulatorProcess {
 public:
  // The script gets one answer per line, with a final newline. The simulator works through the
  // answers in order, one for each interactive input.
  LispOnlySimulator(const std::string& drawing, const QStringList& script, const QString& startup = {}) {
    const QString path = QString::fromStdString(MakeScratchFolder("script").string()) + "/script.txt";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(script.join('\n').toUtf8() + '\n');
    file.close();
    QStringList arguments{"--lisp-only", "--drawing", QString::fromStdString(drawing), "--script", path};
    // /B and the startup file are added only when a file was given, so an empty QString means the
    // routines must be sent over the link.
    if (!startup.isEmpty()) arguments << "/B" << startup;
    Start(arguments);
  }
};

// Vertices hold four values: x (easting), y (northing) and two more that the drawings here leave
// at zero.
cadsim::Entity Make(const std::string& type, std::vector<cadsim::Vertex> points) {
  cadsim::Entity e;
  e.type = type;
  e.points = std::move(points);
  return e;
}

class LispOnlyEndToEnd : public ::testing::Test {
 protected:
  // One X11Desktop for the whole suite; SetUp skips each test when the desktop reports that it is
  // unavailable.
  static void SetUpTestSuite() { desktop_ = new X11Desktop; }
  static void TearDownTestSuite() {
    delete desktop_;
    desktop_ = nullptr;
  }
  void SetUp() override {
    // A fresh runtime folder for every test, so no socket from an earlier simulator is found; the
    // link must rely on the window alone.
    cadlink::test::UseFreshRuntimeFolder();
    ASSERT_TRUE(EnsureSocketFolder().isEmpty());
    if (!desktop_->Unavailable().isEmpty()) GTEST_SKIP() << desktop_->Unavailable().toStdString();
    folder_ = MakeScratchFolder("lisponly");
    ASSERT_TRUE(proj_.Ready());
  }
  // A drawing near Kraków in 2000/7: a polyline, a line, a rotated text and a circle.
  std::string Plan() {
    cadsim::Drawing d;
    d.Add(Make("LWPOLYLINE", {{7424000, 5548000, 0, 0}, {7424000, 5548010, 0, 0}, {7424005, 5548010, 0, 0}}));
    d.Add(Make("LINE", {{7424100, 5548200, 0, 0}, {7424350, 5548230, 0, 0}}));
    cadsim::Entity text = Make("TEXT", {{7424500, 5548100, 0, 0}, {0, 0, 0, 0}});
    // The rotation is in radians, as the atan2 check in the transform test shows.
    text.text = "B", text.height = 2, text.rotation = 0.5;
    d.Add(text);
    cadsim::Entity circle = Make("CIRCLE", {{7424300, 5548300, 0, 0}});
    circle.radius = 4;
    d.Add(circle);
    const std::string path = (folder_ / "plan.dxf").string();
    EXPECT_TRUE(cadsim::SaveDxf(path, d).ok);
    return path;
  }
  // Polls every 20 ms for a window with one of the default titles, for up to kWindowMs.
  bool WindowShown() {
    QDeadlineTimer deadline(kWindowMs);
    while (!deadline.hasExpired()) {
      if (FindLispOnlyWindow(*desktop_, DefaultLispOnlyTitles())) return true;
      QThread::msleep(20);
    }
    return false;
  }
  // Short timeouts and 5 s for each pick, so a vanished program makes requests fail quickly.
  // Non-interactive, so failures are not shown as dialogs.
  CadLink& Link() {
    if (!link_) {
      SocketAutomationOptions options;
      options.timeouts = {500, 2000};
      options.createWaitMs = 500;
      automation_ = std::make_unique<SocketAutomation>(options);
      CadLinkServices services;
      services.automation = automation_.get();
      services.makeDdeClient = [] { return std::make_unique<SocketDdeClient>(LinkTimeouts{500, 2000}, 2000); };
      services.desktop = desktop_;
      services.linkDialogs = &linkDialogs_;
      services.userDialogs = &dialogs_;
      services.applicationTitle = QStringLiteral("Velmora");
      link_ = std::make_unique<CadLink>(services);
      link_->interactive = false;
      link_->Picking().times.pickSeconds = 5;
    }
    return *link_;
  }
  // Succeeds only when detection names the AutoCAD platform in lisp-only mode; the simulator has
  // no sockets, so only its window can be found.
  bool Detect() {
    CadLink& link = Link();
    link.EnsureCadLink();
    return link.platform == kAutoCad && link.lispOnly;
  }
  // Typed like everything else, awaited by its marker.
  void Save() { EXPECT_EQ(Link().Exchange().SendCadCommand(QStringLiteral("_QSAVE\r"), true), kDone); }

  static inline X11Desktop* desktop_ = nullptr;
  std::filesystem::path folder_;
  ProjTransform2000To1992 proj_;
  std::unique_ptr<SocketAutomation> automation_;
  cadlink::test::ScriptedLinkDialogs linkDialogs_;
  ScriptedDialogs dialogs_{DialogAnswer::No};
  std::unique_ptr<CadLink> link_;
};

TEST_F(LispOnlyEndToEnd, DetectionFindsTheWindowAndPicksAndDumpsThroughTypedLisp) {
  const std::string plan = Plan();
  // The answers are used in order: the point for PickPoint, two corners for PickRectangle, and an
  // entity pick about 3 m from the line, which at easting 7424200 is at northing 5548212.
  LispOnlySimulator sim(plan, {"point 7424500.5 5548100.25", "point 7424300 5548400", "point 7424100 5548200",
                               "entity 7424200 5548215"});
  ASSERT_TRUE(WindowShown());
  ASSERT_TRUE(Detect());
  CadLink& link = Link();
  EXPECT_EQ(link.cadName, "BricsCAD");
  EXPECT_FALSE(link.settings.useAxAuto);
  EXPECT_FALSE(link.settings.useVbaMacro);
  EXPECT_TRUE(link.ActivateCadWindow());

  CadPicking& picking = link.Picking();
  const PickedPoint p = picking.PickPoint(QString::fromUtf8("Wskaż punkt:"));
  EXPECT_EQ(p.result, 1);
  EXPECT_DOUBLE_EQ(p.x, 5548100.25);  // X = CAD y
  EXPECT_DOUBLE_EQ(p.y, 7424500.5);
  const PickedRectangle r = picking.PickRectangle(QString::fromUtf8("Zaznacz obszar:"));
  EXPECT_EQ(r.result, 1);
  // The corners (7424300, 5548400) and (7424100, 5548200) are sorted into minima and maxima, with
  // northing as X: xMin 5548200, xMax 5548400.
  EXPECT_DOUBLE_EQ(r.xMin, 5548200);
  EXPECT_DOUBLE_EQ(r.xMax, 5548400);
  EXPECT_DOUBLE_EQ(r.yMin, 7424100);
  EXPECT_DOUBLE_EQ(r.yMax, 7424300);
  const PickedElement e = picking.PickElement(QString::fromUtf8("Wskaż element:"));
  EXPECT_EQ(e.result, 1);
  EXPECT_FALSE(e.handle.isEmpty());

  // ZM_DUMP gives back every entity of the drawing.
  const DrawingRead read = ReadDrawingElements(link, kScopeAll, {});
  ASSERT_TRUE(read.entities) << read.failure;
  // All four entities of Plan() are returned.
  EXPECT_EQ(read.entities->Items.size(), 4u);
}

TEST_F(LispOnlyEndToEnd, TheStartUpFileSparesSendingTheRoutines) {
  const std::string plan = Plan();
  // Each round starts from a fresh runtime folder and a new link, so nothing learned in one round
  // carries over to the next.
  for (const bool startup : {true, false}) {
    SCOPED_TRACE(startup);
    cadlink::test::UseFreshRuntimeFolder();
    link_.reset();
    LispOnlySimulator sim(plan, {"point 7424000 5548000"}, startup ? kStartupLisp : QString());
    ASSERT_TRUE(WindowShown());
    ASSERT_TRUE(Detect());
    ASSERT_TRUE(Link().OpenCadConnection());
    const LispProbe probe = ProbeLispRoutines(Link());
    EXPECT_TRUE(probe.answered);
    // The routines are found already defined only when the startup file was loaded.
    EXPECT_EQ(probe.defined, startup);
    Link().CloseCadConnection();
    EXPECT_EQ(Link().LogLines().contains(QStringLiteral("Procedury ZM_* zdefiniowane przez plik startowy")),
              startup);
    // Either way the pick works: with the file the routine is not sent, only started.
    EXPECT_EQ(Link().Picking().PickPoint(QStringLiteral("P:")).result, 1);
    // Waits until the window has gone, so the next round's WindowShown doesn't find this
    // simulator.
    sim.Kill();
    QDeadlineTimer gone(kWindowMs);
    while (FindLispOnlyWindow(*desktop_, DefaultLispOnlyTitles()) && !gone.hasExpired()) QThread::msleep(20);
  }
}

TEST_F(LispOnlyEndToEnd, TheDrawingIsTransformedByTheLispWalkWithinAMillimetreOfProj) {
  const std::string plan = Plan();
  // No answers are scripted, because the walk asks for no input.
  LispOnlySimulator sim(plan, {});
  ASSERT_TRUE(WindowShown());
  ASSERT_TRUE(Detect());
  cadtransform::DrawingTransformContext context{Link(), *automation_, proj_, {}, {}};
  const cadtransform::DrawingTransformReport report = cadtransform::TransformOpenDrawing(context);
  EXPECT_EQ(report.route, cadtransform::DrawingRoute::LispWalk);
  EXPECT_TRUE(report.started);
  EXPECT_FALSE(report.lost);
  EXPECT_EQ(report.entities, 4);
  EXPECT_EQ(report.changed, 4);
  EXPECT_EQ(report.lispEntities, 2);  // the text and the circle as bodies
  Save();

  cadsim::Drawing saved;
  ASSERT_TRUE(cadsim::LoadDxf(plan, saved).ok);
  ASSERT_EQ(saved.entities.size(), 4u);
  // PROJ is given northing then easting, and its answer is compared crosswise with the saved CAD x
  // and y, to within 1 mm.
  auto expectAt = [&](const cadsim::Vertex& v, double cadX, double cadY) {
    const TransformedPoint t = proj_.Transform(cadY, cadX);
    EXPECT_NEAR(v.x, t.y, 0.001);
    EXPECT_NEAR(v.y, t.x, 0.001);
  };
  const cadsim::Entity& polyline = saved.entities[0];
  ASSERT_EQ(polyline.points.size(), 3u);
  expectAt(polyline.points[0], 7424000, 5548000);
  expectAt(polyline.points[1], 7424000, 5548010);
  expectAt(polyline.points[2], 7424005, 5548010);
  expectAt(saved.entities[1].points[0], 7424100, 5548200);
  expectAt(saved.entities[1].points[1], 7424350, 5548230);
  // The text turned by the grid's local rotation, kept its height.
  const cadsim::Entity& text = saved.entities[2];
  expectAt(text.points[0], 7424500, 5548100);
  const TransformedPoint a = proj_.Transform(5548100, 7424500), b = proj_.Transform(5548110, 7424500);
  // The turn is the direction of a 10 m step north after transformation; on an unturned grid
  // atan2(0, 10) = 0 and the rotation would stay 0.5.
  EXPECT_NEAR(text.rotation, 0.5 - std::atan2(b.y - a.y, b.x - a.x), 1e-6);
  EXPECT_NEAR(text.height, 2, 1e-9);
  expectAt(saved.entities[3].points[0], 7424300, 5548300);
  // Only 1 cm is allowed on the radius, since the grid change may scale it slightly.
  EXPECT_NEAR(saved.entities[3].radius, 4, 0.01);
}

TEST_F(LispOnlyEndToEnd, ActiveXAndVbaRoutesAreRefusedWithTheLinksMessage) {
  const std::string plan = Plan();
  LispOnlySimulator sim(plan, {});
  ASSERT_TRUE(WindowShown());
  ASSERT_TRUE(Detect());
  const QString message = LispOnlyRefusal(LinkRoute::ActiveXWalk, QStringLiteral("BricsCAD"));
  ASSERT_FALSE(message.isEmpty());
  EXPECT_TRUE(message.contains(QStringLiteral("BricsCAD")));
  cadtransform::DrawingTransformContext context{Link(), *automation_, proj_, {}, {}};
  // Both routes must be refused before they start, with the same message that LispOnlyRefusal
  // gives.
  const cadtransform::DrawingTransformReport activeX = cadtransform::TransformByActiveX(context);
  const cadtransform::DrawingTransformReport vba = cadtransform::TransformByVba(context);
  EXPECT_EQ(activeX.refusal, message);
  EXPECT_EQ(vba.refusal, message);
  EXPECT_FALSE(activeX.started || vba.started);
  EXPECT_EQ(Link().Exchange().RunVbaMacro(QStringLiteral("ThisDrawing.VbaCheck")), kNotPossible);
  EXPECT_TRUE(Link().LogLines().contains(message));
  // The counter on proj_ shows that neither route transformed a single point.
  EXPECT_EQ(proj_.calls, 0);  // nothing was transformed
}

TEST_F(LispOnlyEndToEnd, AWindowThatClosesInTheMiddleEndsTheRunWithoutAHang) {
  cadsim::Drawing d;
  // 250 lines, so the walk is still running when the callback kills the program.
  for (int i = 0; i < 250; ++i)
    d.Add(Make("LINE", {{7424000.0 + i, 5548000, 0, 0}, {7424000.0 + i, 5548010, 0, 0}}));
  const std::string plan = (folder_ / "big.dxf").string();
  ASSERT_TRUE(cadsim::SaveDxf(plan, d).ok);
  LispOnlySimulator sim(plan, {});
  ASSERT_TRUE(WindowShown());
  ASSERT_TRUE(Detect());
  // The program goes while the walk computes, before the drawing is written back.
  cadtransform::DrawingTransformContext context{Link(), *automation_, proj_, {}, [&] {
                                                  sim.Kill();
                                                  return false;
                                                }};
  QElapsedTimer clock;
  clock.start();
  const cadtransform::DrawingTransformReport report = cadtransform::TransformOpenDrawing(context);
  EXPECT_TRUE(report.started);
  EXPECT_TRUE(report.lost);
  // And every later request fails at once instead of waiting.
  EXPECT_EQ(Link().Picking().PickPoint(QStringLiteral("P:")).result, 0);
  EXPECT_FALSE(ReadDrawingElements(Link(), kScopeAll, {}).entities);
  // The whole run, including the failed requests, must finish within 30 s.
  EXPECT_LT(clock.elapsed(), 30000);
}

}  // namespace
}  // namespace velmora::test
