// The VBA route against the real velmora-cadsim on a virtual display: the
// program writes the request and runs "ThisDrawing.Transform"; the simulator's
// macro asks the program's point service (on its own thread, answering with
// the run's frozen preparation) for every point while the program waits for
// the macro. The saved drawing against PROJ and the program's DXF transformer;
// refused points, abort in the middle, a simulator that dies.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "../cadtransform/ProjTransform.h"
#include "DxfFile.h"
#include "LinkTestSupport.h"
#include "SimulatorProcess.h"
#include "app/PointServiceThread.h"
#include "cadlink/Automation.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketDdeClient.h"
#include "cadlink/SocketFolder.h"
#include "cadtransform/CadPageRun.h"
#include "cadtransform/DrawingListRun.h"
#include "common/ExchangeFolder.h"
#include "common/Numbers.h"
#include "files/DxfFile.h"
#include "session/ServedTransformation.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

using cadlink::SocketKind;
using cadlink::Variant;

constexpr double kMillimetre = 0.001;
constexpr double kReference = 10.0;  // the second point of the local rotation, to the north
// The block's attribute stands this far from its insertion point.
constexpr double kAttribDx = 1.5, kAttribDy = 0.5;
// A line end north of this is refused by the transformation in the tests that say so.
constexpr double kRefusedNorth = 5549000;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// DXF groups, one code and one value a line.
struct Groups {
  std::string text;
  Groups& operator()(int code, const std::string& value) {
    text += std::to_string(code) + "\n" + value + "\n";
    return *this;
  }
  Groups& operator()(int code, double value) { return (*this)(code, FormatFixed(6, value)); }
  Groups& Point(int code, double x, double y) { return XY(code, x, y)(code + 20, 0.0); }
  Groups& XY(int code, double x, double y) { return (*this)(code, x)(code + 10, y); }
};

// A plan in 2000/7: lines, a polyline with a bulge, an arc, a circle, texts
// unrotated and rotated, a block with an attribute; `extraLines` more lines
// make a drawing long enough to stop in the middle.
std::string WritePlan(const std::filesystem::path& path, int extraLines = 0, bool refusedEnd = false) {
  Groups g;
  g(0, "SECTION")(2, "BLOCKS")(0, "BLOCK")(8, "0")(2, "BUD")(70, "2").Point(10, 0, 0)(3, "BUD");
  g(0, "CIRCLE")(8, "0").Point(10, 0, 0)(40, 1.0);
  g(0, "ATTDEF")(8, "0").Point(10, kAttribDx, kAttribDy)(40, 1.0)(1, "")(3, "NR")(2, "NR")(70, "0");
  g(0, "ENDBLK")(8, "0")(0, "ENDSEC");
  g(0, "SECTION")(2, "ENTITIES");
  g(0, "LINE")(5, "A1")(8, "0").Point(10, 7424000, 5548000).Point(11, 7424100, 5548050);
  g(0, "LWPOLYLINE")(5, "A2")(8, "0")(90, "3")(70, "0");
  g.XY(10, 7424010, 5548100)(42, 0.4).XY(10, 7424060, 5548120).XY(10, 7424080, 5548190);
  g(0, "ARC")(5, "A3")(8, "0").Point(10, 7424200, 5548200)(40, 15.0)(50, 20.0)(51, 140.0);
  g(0, "CIRCLE")(5, "A4")(8, "0").Point(10, 7424250, 5548150)(40, 8.0);
  g(0, "TEXT")(5, "A5")(8, "0").Point(10, 7424300, 5548300)(40, 2.0)(1, "Dz. 7");
  g(0, "TEXT")(5, "A6")(8, "0").Point(10, 7424320, 5548320)(40, 2.0)(1, "Dz. 8")(50, 30.0)(72, "1");
  g.Point(11, 7424322, 5548321);
  g(0, "INSERT")(5, "A7")(8, "0")(66, "1")(2, "BUD").Point(10, 7424400, 5548400);
  g(0, "ATTRIB")(5, "A8")(8, "0").Point(10, 7424400 + kAttribDx, 5548400 + kAttribDy)(40, 1.0)(1, "12")(2, "NR")(70, "0");
  g(0, "SEQEND")(5, "A9")(8, "0");
  if (refusedEnd) g(0, "LINE")(5, "AA")(8, "0").Point(10, 7424500, 5548500).Point(11, 7424500, kRefusedNorth + 1);
  for (int i = 0; i < extraLines; ++i)
    g(0, "LINE")(8, "0").Point(10, 7424600.0 + i, 5548600).Point(11, 7424600.0 + i, 5548610);
  g(0, "ENDSEC")(0, "EOF");
  WriteFile(path, g.text);
  return path.string();
}

class VbaRouteEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
    cadlink::test::UseFreshRuntimeFolder();
    ASSERT_TRUE(cadlink::EnsureSocketFolder().isEmpty());
    folder_ = MakeScratchFolder("vba");
    ASSERT_TRUE(proj_.Ready());
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("velmora-points-vba-%1-%2").arg(::getpid()).arg(++counter);
    qputenv("VELMORA_POINT_SERVICE", name.toUtf8());  // where the simulator's macro calls
    service_ = std::make_unique<PointServiceThread>(served_);
    ASSERT_TRUE(service_->Start(name).isEmpty());
    QFile::remove(cadtransform::AbortFlagPath());
  }
  void TearDown() override {
    hold_.reset();
    service_.reset();
    QFile::remove(cadtransform::AbortFlagPath());
  }

  // The run's frozen preparation as the point service answers it; `refuse`
  // is asked on the service's thread for every point.
  void Serve(std::function<bool(double X, double Y)> refuse = {}) {
    auto frozen = std::make_unique<ProjTransform2000To1992>();
    frozen->refuse = std::move(refuse);
    hold_ = served_.HoldForRun(std::move(frozen));
    ASSERT_NE(hold_, nullptr);
  }

  void StartSimulator(const std::string& drawing) {
    sim_.Start({QStringLiteral("--platform"), QStringLiteral("21"), QStringLiteral("--drawing"),
                QString::fromStdString(drawing)});
    ASSERT_TRUE(sim_.Serves(SocketKind::Ole, QStringLiteral("ICAD.Application")));
  }

  cadlink::CadLink& Link() {
    if (link_) return *link_;
    cadlink::SocketAutomationOptions options;
    options.timeouts = {1000, replyMs_};
    options.busyLimitMs = 10000;
    options.createWaitMs = 3000;
    automation_ = std::make_unique<cadlink::SocketAutomation>(options);
    cadlink::CadLinkServices services;
    services.automation = automation_.get();
    services.makeDdeClient = [] { return std::make_unique<cadlink::SocketDdeClient>(cadlink::LinkTimeouts{1000, 5000}, 10000); };
    services.linkDialogs = &linkDialogs_;
    services.userDialogs = &dialogs_;
    services.applicationTitle = QStringLiteral("Velmora");
    link_ = std::make_unique<cadlink::CadLink>(services);
    link_->platform = 21;  // IntelliCAD: the VBA route when VBA is allowed and preferred
    link_->settings.useAxAuto = true;
    link_->settings.useVbaMacro = link_->settings.preferVbaMacro = true;
    link_->Exchange().vbaProjectPath = QStringLiteral("/opt/Kadrix/Kadrix_1_proge.vbi");
    link_->interactive = false;
    return *link_;
  }

  cadtransform::DrawingTransformContext Context(const DrawingTransformOptions& options = {}) {
    Link();
    return {*link_, *automation_, proj_, options, cadtransform::AbortFlagTest(), 4242,
            [this] {
              const auto counts = hold_->Counts();
              return cadtransform::ServedPointCounts{counts.transformed, counts.refused};
            }};
  }

  // The simulator's live drawing through its LISP: the first point of the
  // record after the entity with `handle` (a block's attribute).
  std::optional<std::pair<double, double>> AttributePoint(const QString& handle) {
    Link().OpenCadConnection();
    const Variant value = automation_->Call(
        link_->doc, QStringLiteral("EvaluateLispExpression"),
        {Variant(QStringLiteral("(cdr (assoc 10 (entget (entnext (handent \"%1\")))))").arg(handle))});
    const auto list = value.ToList();
    if (list.size() < 2) return std::nullopt;
    return std::make_pair(list[0].ToDouble(), list[1].ToDouble());
  }

  std::filesystem::path folder_;
  int replyMs_ = 20000;  // the link's reply time
  ProjTransform2000To1992 proj_;
  ServedTransformation served_;
  std::unique_ptr<PointServiceThread> service_;
  std::unique_ptr<ServedTransformation::RunHold> hold_;
  SimulatorProcess sim_;
  std::unique_ptr<cadlink::SocketAutomation> automation_;
  cadlink::test::ScriptedLinkDialogs linkDialogs_;
  ScriptedDialogs dialogs_{DialogAnswer::Yes};
  std::unique_ptr<cadlink::CadLink> link_;
};

// The handle the simulator gives the first entity of `type` in the drawing
// file (it numbers the records as it reads them, as this loader does).
std::string HandleOf(const std::string& path, const std::string& type) {
  cadsim::Drawing d;
  EXPECT_TRUE(cadsim::LoadDxf(path, d).ok);
  for (const cadsim::Entity& e : d.entities)
    if (e.type == type) return e.handle;
  return {};
}

// A drawing point (x east, y north) through PROJ, as a drawing point.
std::pair<double, double> Projected(ProjTransform2000To1992& proj, double x, double y) {
  const TransformedPoint p = proj.Transform(y, x);
  return {p.y, p.x};
}

// The local rotation at a drawing point (counter-clockwise radians).
double LocalRotation(ProjTransform2000To1992& proj, double x, double y) {
  const auto a = Projected(proj, x, y), b = Projected(proj, x, y + kReference);
  return -std::atan2(b.first - a.first, b.second - a.second);
}

void ExpectNear(const cadsim::Vertex& v, std::pair<double, double> p, const char* what) {
  EXPECT_NEAR(v.x, p.first, kMillimetre) << what;
  EXPECT_NEAR(v.y, p.second, kMillimetre) << what;
}

TEST_F(VbaRouteEndToEnd, ADrawingOfTheListMatchesProjAndTheFileTransformer) {
  const std::string start = WritePlan(folder_ / "start.dxf");
  const std::string plan = WritePlan(folder_ / "plan.dxf");
  Serve();
  StartSimulator(start);
  std::vector<cadtransform::DrawingListRow> rows{{QString::fromStdString(plan), {}}};
  cadtransform::DrawingTransformContext context = Context();
  cadtransform::LinkDrawingFiles files(Link(), *automation_);
  const cadtransform::DrawingListOutcome outcome = cadtransform::RunDrawingList(context, files, rows, {true});
  ASSERT_EQ(rows[0].status, QString::fromUtf8(cadtransform::kStatusDone));
  EXPECT_EQ(outcome.done, 1);
  EXPECT_EQ(proj_.calls, 0);  // every point came through the point service
  EXPECT_EQ(hold_->Counts().refused, 0);

  cadsim::Drawing original, saved, byFile;
  ASSERT_TRUE(cadsim::LoadDxf(plan + ".bak", original).ok);
  ASSERT_TRUE(cadsim::LoadDxf(plan, saved).ok);
  const std::string own = (folder_ / "own.dxf").string();
  ASSERT_TRUE(TransformDxfFile(plan + ".bak", own, proj_).ok);
  ASSERT_TRUE(cadsim::LoadDxf(own, byFile).ok);
  const std::vector<int> before = original.MainEntities(), after = saved.MainEntities(), file = byFile.MainEntities();
  ASSERT_EQ(after.size(), before.size());
  ASSERT_EQ(file.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    const cadsim::Entity& o = original.entities[static_cast<std::size_t>(before[i])];
    const cadsim::Entity& s = saved.entities[static_cast<std::size_t>(after[i])];
    const cadsim::Entity& f = byFile.entities[static_cast<std::size_t>(file[i])];
    SCOPED_TRACE(o.type + " " + o.handle);
    ASSERT_EQ(s.type, o.type);
    // Every point that places the entity: vertices, centres, insertion points;
    // a justified text stands at its alignment point (the CAD program derives
    // its insertion point from it and the unscaled text).
    std::size_t first = 0, places = o.points.size();
    if (o.type == "TEXT") {
      const bool justified = o.hJust != 0 || o.vJust != 0;
      first = justified ? 1 : 0;
      places = first + 1;
    }
    for (std::size_t k = first; k < places; ++k) {
      ExpectNear(s.points[k], Projected(proj_, o.points[k].x, o.points[k].y), "against PROJ");
      EXPECT_NEAR(s.points[k].x, f.points[k].x, kMillimetre) << "against the file transformer";
      EXPECT_NEAR(s.points[k].y, f.points[k].y, kMillimetre) << "against the file transformer";
      EXPECT_EQ(s.points[k].bulge, o.points[k].bulge);
    }
    const double theta = LocalRotation(proj_, o.points[0].x, o.points[0].y);
    if (o.type == "ARC") {
      EXPECT_NEAR(s.endAngle - s.startAngle, o.endAngle - o.startAngle, 1e-7);  // the sweep stays
      EXPECT_NEAR(s.startAngle, o.startAngle + theta, 1e-6);
    }
    if (o.type == "ARC" || o.type == "CIRCLE") {
      EXPECT_NEAR(s.radius, f.radius, kMillimetre);
    }
    // Unrotated texts and blocks stay so by the default options; the rotated text turns.
    if (o.type == "TEXT" || o.type == "INSERT") {
      EXPECT_NEAR(s.rotation, o.rotation == 0 ? 0 : o.rotation + theta, 1e-6);
    }
    if (o.type == "TEXT") {
      EXPECT_EQ(s.height, o.height);
    }
    if (o.type == "INSERT") {
      EXPECT_EQ(s.scaleX, 1);
    }
  }
}

TEST_F(VbaRouteEndToEnd, TheOpenDrawingWithSymbolsTurnedAndARefusedPointLeftAndCounted) {
  const std::string plan = WritePlan(folder_ / "plan.dxf", 0, true);
  const std::string before = Read(plan);
  const std::string block = HandleOf(plan, "INSERT");
  Serve([](double X, double) { return X > kRefusedNorth; });
  StartSimulator(plan);
  DrawingTransformOptions options;
  options.noRotateUnrotatedSymbol = false;
  options.noScaleSymbol = false;
  cadtransform::DrawingTransformContext context = Context(options);
  const cadtransform::DrawingTransformReport report = cadtransform::TransformOpenDrawing(context);
  EXPECT_EQ(report.route, cadtransform::DrawingRoute::Vba);
  EXPECT_TRUE(report.started);
  EXPECT_FALSE(report.aborted || report.lost);
  EXPECT_EQ(report.pointsLeft, 1);
  EXPECT_GT(report.changed, 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(ExchangeFilePath("Kadrix_in.tmp"))));

  // The attribute turned and scaled with its block lands where PROJ puts it.
  const auto attribute = AttributePoint(QString::fromStdString(block));
  ASSERT_TRUE(attribute);
  const auto expected = Projected(proj_, 7424400 + kAttribDx, 5548400 + kAttribDy);
  EXPECT_NEAR(attribute->first, expected.first, kMillimetre);
  EXPECT_NEAR(attribute->second, expected.second, kMillimetre);

  automation_->Call(link_->doc, QStringLiteral("Save"));
  cadsim::Drawing saved;
  ASSERT_TRUE(cadsim::LoadDxf(plan, saved).ok);
  ASSERT_FALSE(saved.entities.empty());
  const cadsim::Entity* refused = &saved.entities.back();  // the line drawn last
  ASSERT_EQ(refused->type, "LINE");
  ExpectNear(refused->points[0], Projected(proj_, 7424500, 5548500), "the end it could take");
  EXPECT_EQ(refused->points[1].x, 7424500);  // where it was, never 0,0
  EXPECT_EQ(refused->points[1].y, kRefusedNorth + 1);
  const auto insert = std::find_if(saved.entities.begin(), saved.entities.end(),
                                   [](const cadsim::Entity& e) { return e.type == "INSERT"; });
  ASSERT_NE(insert, saved.entities.end());
  EXPECT_NEAR(insert->rotation, LocalRotation(proj_, 7424400, 5548400), 1e-6);
  const auto a = Projected(proj_, 7424400, 5548400), b = Projected(proj_, 7424400, 5548400 + kReference);
  EXPECT_NEAR(insert->scaleX, std::hypot(b.first - a.first, b.second - a.second) / kReference, 1e-6);
  EXPECT_NE(insert->scaleX, 1);
  EXPECT_NE(Read(plan), before);
}

TEST_F(VbaRouteEndToEnd, AbortInTheMiddleOfAListLeavesTheDrawingAsItWasAndSaysSo) {
  const std::string start = WritePlan(folder_ / "start.dxf");
  const std::string first = WritePlan(folder_ / "a.dxf", 300), second = WritePlan(folder_ / "b.dxf");
  const std::string firstBefore = Read(first), secondBefore = Read(second);
  // "Przerwij" pressed while the macro is half way through the first drawing.
  std::atomic<int> asked{0};
  Serve([&asked](double, double) {
    if (++asked == 200) WriteFile(cadtransform::AbortFlagPath().toStdString(), "");
    return false;
  });
  StartSimulator(start);
  std::vector<cadtransform::DrawingListRow> rows{{QString::fromStdString(first), {}},
                                                 {QString::fromStdString(second), {}}};
  cadtransform::DrawingTransformContext context = Context();
  cadtransform::LinkDrawingFiles files(Link(), *automation_);
  const cadtransform::DrawingListOutcome outcome = cadtransform::RunDrawingList(context, files, rows, {false});
  EXPECT_TRUE(outcome.aborted);
  EXPECT_EQ(rows[0].status, QString::fromUtf8(cadtransform::kStatusAborted));
  EXPECT_TRUE(rows[1].status.isEmpty());
  EXPECT_LT(hold_->Counts().transformed, 400);  // the macro stopped part of the way
  EXPECT_EQ(Read(first), firstBefore);          // closed without saving
  EXPECT_EQ(Read(second), secondBefore);
}

TEST_F(VbaRouteEndToEnd, AbortOfTheOpenDrawingSaysItWasTransformedOnlyPartly) {
  const std::string plan = WritePlan(folder_ / "plan.dxf", 300);
  std::atomic<int> asked{0};
  Serve([&asked](double, double) {
    if (++asked == 200) WriteFile(cadtransform::AbortFlagPath().toStdString(), "");
    return false;
  });
  StartSimulator(plan);
  Link();
  cadtransform::CadPageRequest request;  // "Otwarty plik rysunkowy"
  request.windowHandle = 4242;
  std::vector<cadtransform::DrawingListRow> rows;
  cadtransform::CadPageHooks hooks;
  hooks.prepare = [] { return true; };
  hooks.freeze = [] { return std::make_unique<ProjTransform2000To1992>(); };
  hooks.servedPoints = [this] {
    const auto counts = hold_->Counts();
    return cadtransform::ServedPointCounts{counts.transformed, counts.refused};
  };
  // RunCadPage clears the flag before the run: the service makes it afresh.
  const cadtransform::CadPageOutcome outcome = cadtransform::RunCadPage(*link_, *automation_, dialogs_, request, rows, hooks);
  EXPECT_TRUE(outcome.ran);
  EXPECT_TRUE(outcome.aborted);
  EXPECT_EQ(outcome.report.route, cadtransform::DrawingRoute::Vba);
  const std::vector<std::string> warnings = dialogs_.TextsWithIcon(MessageIcon::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(cadtransform::kDrawingPartlyDoneMessage), std::string::npos) << warnings[0];
  EXPECT_FALSE(QFile::exists(cadtransform::AbortFlagPath()));  // removed at the end of the run
}

TEST_F(VbaRouteEndToEnd, TheSimulatorKilledDuringTheRunEndsItWithAClearStatus) {
  const std::string start = WritePlan(folder_ / "start.dxf");
  const std::string first = WritePlan(folder_ / "a.dxf", 300), second = WritePlan(folder_ / "b.dxf");
  const std::string firstBefore = Read(first), secondBefore = Read(second);
  std::atomic<int> asked{0};
  std::atomic<qint64> pid{0};
  Serve([&](double, double) {
    if (++asked == 100 && pid > 0) ::kill(static_cast<pid_t>(pid.load()), SIGKILL);
    return false;
  });
  StartSimulator(start);
  pid = sim_.Pid();
  std::vector<cadtransform::DrawingListRow> rows{{QString::fromStdString(first), {}},
                                                 {QString::fromStdString(second), {}}};
  cadtransform::DrawingTransformContext context = Context();
  cadtransform::LinkDrawingFiles files(Link(), *automation_);
  QDeadlineTimer noHang(60000);
  const cadtransform::DrawingListOutcome outcome = cadtransform::RunDrawingList(context, files, rows, {false});
  EXPECT_FALSE(noHang.hasExpired());
  EXPECT_TRUE(outcome.linkLost);
  EXPECT_EQ(rows[0].status, QString::fromUtf8(cadtransform::kStatusLinkLost));
  EXPECT_TRUE(rows[1].status.isEmpty());
  EXPECT_EQ(Read(first), firstBefore);
  EXPECT_EQ(Read(second), secondBefore);
}

// The macro answers only when the whole drawing is done. With a reply time of
// 1 s and the point service answering each point 5 ms late, the macro of a
// drawing of 615 points runs three reply times: it is waited for while it
// keeps asking for points.
TEST_F(VbaRouteEndToEnd, AMacroLongerThanTheReplyTimeIsAwaitedWhileItAsksForPoints) {
  const std::string plan = WritePlan(folder_ / "plan.dxf", 300);
  Serve([](double, double) {
    QThread::msleep(5);
    return false;
  });
  StartSimulator(plan);
  replyMs_ = 1000;
  cadtransform::DrawingTransformContext context = Context();
  const cadtransform::DrawingTransformReport report = cadtransform::TransformOpenDrawing(context);
  EXPECT_TRUE(report.started);
  EXPECT_FALSE(report.lost);
  EXPECT_EQ(report.changed, 615);  // 7 entities, 300 lines
  EXPECT_EQ(report.pointsLeft, 0);
}

// A macro whose program hangs half way (stopped by a signal: its socket stays
// open, nothing answers) is given up one reply time after its last point, and
// the run says the CAD program stopped answering.
TEST_F(VbaRouteEndToEnd, AMacroThatStopsAskingForPointsIsGivenUpAsAProgramThatStoppedAnswering) {
  const std::string plan = WritePlan(folder_ / "plan.dxf", 300);
  std::atomic<int> asked{0};
  std::atomic<qint64> pid{0};
  Serve([&](double, double) {
    if (++asked == 50 && pid > 0) ::kill(static_cast<pid_t>(pid.load()), SIGSTOP);
    return false;
  });
  StartSimulator(plan);
  pid = sim_.Pid();
  replyMs_ = 1000;
  cadtransform::DrawingTransformContext context = Context();
  const cadtransform::DrawingTransformReport report = cadtransform::TransformOpenDrawing(context);
  // Counted before the program goes on: once it does, its macro asks again.
  const int askedWhileStopped = asked.load();
  ::kill(static_cast<pid_t>(pid.load()), SIGCONT);
  EXPECT_FALSE(report.started);
  EXPECT_TRUE(report.lost);
  EXPECT_EQ(askedWhileStopped, 50);
}

}  // namespace
}  // namespace velmora::test
