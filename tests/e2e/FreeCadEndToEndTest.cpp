// The link against a real FreeCAD with the add-on "Velmora Link" on a virtual
// X display: a drawing at Polish grid coordinates listed, updated, saved and
// read back in full precision; a pick by a scripted click; a second FreeCAD,
// a socket of another user and FreeCAD closed during a request.
// Skips, saying so, when FreeCAD is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <memory>
#include <thread>

#include "LinkTestSupport.h"
#include "cadlink/CadLink.h"
#include "cadlink/CadPicking.h"
#include "cadlink/FreeCad.h"
#include "cadlink/FreeCadAddon.h"
#include "cadlink/FreeCadRoutes.h"
#include "cadlink/FreeCadStart.h"
#include "cadlink/LinkConnection.h"
#include "cadlink/Platforms.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketFolder.h"
#include "cadtransform/DrawingTransform.h"
#include "cadtransform/FreeCadBatch.h"
#include "cadtransform/ProjTransform.h"
#include "drawing/LocalSimilarity.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"

namespace velmora::cadlink {
namespace {

const QString kAddon = QStringLiteral(VELMORA_FREECAD_ADDON);
const QString kScripts = QStringLiteral(VELMORA_FREECAD_SCRIPTS);
// kStartMs is also how long a second FreeCAD is given to report that it defers, and the start
// timeout handed to SetFreeCadStart in the last test.
constexpr int kStartMs = 90000;    // FreeCAD's GUI under Xvfb on a loaded machine
constexpr int kScriptMs = 120000;  // freecadcmd with a drawing
// Extra wires in the drawing, so that lists and updates carry some weight
// (bench/freecad_bench.py measures with more).
constexpr int kExtraWires = 500;
// Coordinates read back after a round trip through FreeCAD's placements agree
// to far better than a millimetre.
constexpr double kTolerance = 1e-6;

// Turns the std::filesystem path from MakeScratchFolder into a QString for Qt's file and process
// calls.
QString Scratch(const char* name) {
  return QString::fromStdString(velmora::test::MakeScratchFolder(name).string());
}

// The environment FreeCAD runs in: a home of the test's own with the add-on
// installed, the test's socket folder, no browser sandbox (root in CI).
QProcessEnvironment FreeCadEnvironment(const QString& home) {
  // Starts from this process's environment, so PATH (to find freecad) and the virtual display
  // carry through. Only the home and XDG folders are redirected, so FreeCAD reads its
  // configuration and its Mod folder from the test's own home, where the add-on is installed.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.insert("XDG_DATA_HOME", home + "/.local/share");
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // Qt is made to use the X display, where xdotool in Clicker sends its clicks.
  env.insert("QT_QPA_PLATFORM", "xcb");
  return env;
}

// True only if freecadcmd ended within kScriptMs, exited normally and returned 0. Either way,
// `output` gets stdout and stderr merged, for the caller's failure message.
bool RunFreeCadCmd(const QString& script, const QProcessEnvironment& env, QString& output) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start("freecadcmd", {script});
  const bool finished = process.waitForFinished(kScriptMs);
  // All output is read once the process has finished (or the wait timed out); with MergedChannels
  // both streams arrive here in order.
  output = QString::fromLocal8Bit(process.readAll());
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// One FreeCAD GUI; killed at the end.
class FreeCadGui {
 public:
  // The clock starts just before the launch, so WaitUntilServing reports the time from launch to
  // the first served answer.
  FreeCadGui(const QProcessEnvironment& env, const QString& drawing) {
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    clock_.start();
    process_.start("freecad", {drawing});
  }
  ~FreeCadGui() { Kill(); }
  void Kill() {
    // A process that has already ended, for instance one killed by a test, is left alone. This
    // lets Kill run safely again from the destructor.
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
  }
  // Waits until FreeCAD's socket answers with the drawing open (FreeCAD serves
  // as soon as its window is up, and loads the drawing after); the time taken.
  qint64 WaitUntilServing() {
    // Each round opens a fresh connection with short timeouts. Open alone can succeed as soon as
    // the window is up, so the ActiveDocument read is what shows the drawing is loaded. The result
    // is -1 when the deadline passes or FreeCAD exits first.
    QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
      LinkConnection probe({5000, 10000});
      if (probe.Open(SocketKind::Ole, kFreeCadProgId, "test").ok() &&
          probe.Get(ObjectRef::Application(), "ActiveDocument").ok())
        return clock_.elapsed();
      // A pause between probes, so FreeCAD is not flooded with connections while it starts.
      QThread::msleep(100);
    }
    return -1;
  }
  // Waits until FreeCAD's output holds `text`.
  bool Said(const QString& text, int ms) {
    // Output is added to output_ rather than replaced, so `text` is found even when it spans
    // several reads, and Output() still shows all of it later.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
      process_.waitForReadyRead(200);
      output_ += QString::fromLocal8Bit(process_.readAll());
      if (output_.contains(text)) return true;
    }
    return false;
  }
  qint64 Pid() const { return process_.processId(); }
  // Reads any bytes that arrived since the last read, so failure messages include FreeCAD's latest
  // output.
  const QString& Output() {
    output_ += QString::fromLocal8Bit(process_.readAll());
    return output_;
  }

 private:
  QProcess process_;
  QElapsedTimer clock_;
  QString output_;
};

// Clicks at a screen point as a user does (the pointer arrives, then the
// button), again every while until stopped: FreeCAD may miss the first click
// after its start, as it may miss a user's.
class Clicker {
 public:
  // The thread starts in the member initializer and reads stop_ at once. This works only because
  // stop_ is declared before thread_ and so is built first.
  Clicker(int x, int y)
      : thread_([this, x, y] {
          const std::string near = "xdotool mousemove " + std::to_string(x + 40) + " " +
                                   std::to_string(y + 40);
          const std::string at = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
          // At most 8 rounds of about 1.2 s each (700 + 250 + 250 ms plus xdotool's own time), so
          // the clicking gives up after roughly ten seconds. Each round checks stop_ before moving
          // and before clicking, so no click follows a finished pick.
          for (int round = 0; round < 8 && !stop_; ++round) {
            QThread::msleep(700);
            if (stop_) break;
            std::system(near.c_str());
            QThread::msleep(250);
            std::system(at.c_str());
            QThread::msleep(250);
            if (stop_) break;
            std::system("xdotool click 1");
          }
        }) {}
  // The sleeps can't be interrupted, so the join can wait for up to one sleep after stop_ is set.
  ~Clicker() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class FreeCadEndToEndTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite and never asserts. It records a skip or failure reason instead,
  // and SetUp reports that reason in every test. The order matters: add-on into the home, then the
  // drawing from freecadcmd, then the GUI opening that drawing.
  static void SetUpTestSuite() {
    if (QStandardPaths::findExecutable("freecad").isEmpty() ||
        QStandardPaths::findExecutable("freecadcmd").isEmpty()) {
      skip_ = "FreeCAD is not installed (scripts/install-deps.sh installs the package freecad)";
      return;
    }
    // Must come before FreeCadEnvironment, which copies the process environment; whatever this
    // call sets is then inherited by every FreeCAD started here.
    test::UseFreshRuntimeFolder();
    home_ = Scratch("freecad-home");
    env_ = FreeCadEnvironment(home_);
    // The Mod folder sits under the XDG_DATA_HOME set in env_, which is where the redirected
    // FreeCAD looks.
    const AddonInstallResult installed =
        InstallFreeCadAddon(kAddon, home_ + "/.local/share/FreeCAD/Mod");
    if (!installed.ok) {
      failure_ = "installing the add-on: " + installed.error.toStdString();
      return;
    }
    drawing_ = Scratch("freecad-drawing") + "/grid.FCStd";
    // A copy of env_, so the output path and the wire count reach only make_drawing.py.
    QProcessEnvironment make = env_;
    make.insert("VELMORA_FC_OUT", drawing_);
    make.insert("VELMORA_FC_EXTRA", QString::number(kExtraWires));
    QString output;
    // The file is checked as well, since a script can exit with 0 without having written it.
    if (!RunFreeCadCmd(kScripts + "/make_drawing.py", make, output) || !QFile::exists(drawing_)) {
      failure_ = "freecadcmd could not write the drawing: " + output.toStdString();
      return;
    }
    // A raw pointer owned by the suite; TearDownTestSuite deletes it, or the last test does after
    // killing FreeCAD.
    freecad_ = new FreeCadGui(env_, drawing_);
    const qint64 startMs = freecad_->WaitUntilServing();
    if (startMs < 0) {
      failure_ = "FreeCAD did not serve the link: " + freecad_->Output().toStdString();
      return;
    }
    std::printf("FreeCAD with Velmora Link: serving the drawing %lld ms after its start\n",
                static_cast<long long>(startMs));
  }
  static void TearDownTestSuite() {
    // This also works after the last test has already deleted FreeCAD and set the pointer to null.
    delete freecad_;
    freecad_ = nullptr;
  }
  void SetUp() override {
    // The skip is checked first, so a machine without FreeCAD shows skipped tests rather than
    // failures.
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_TRUE(failure_.empty()) << failure_;
    // Null only after the closing test, so any test run after it fails here with a clear reason.
    ASSERT_NE(freecad_, nullptr) << "FreeCAD was closed by an earlier test";
  }
  // gtest builds a new fixture for each test, so each test gets its own CadLink over its own
  // automation and scripted dialogs. Setting the platform to FreeCAD means no detection is needed.
  CadLink& Link() {
    if (!link_) {
      CadLinkServices services;
      services.automation = &automation_;
      services.linkDialogs = &dialogs_;
      services.userDialogs = &questions_;
      services.applicationTitle = QStringLiteral("Velmora");
      link_ = std::make_unique<CadLink>(services);
      link_->platform = kFreeCad;
    }
    return *link_;
  }
  // Asks the running FreeCAD for its active document on every call, so the result always reflects
  // the current state, not a stale one.
  Variant Document() {
    const Variant app = automation_.GetActiveObject(kFreeCadProgId);
    return automation_.Get(app, "ActiveDocument");
  }
  // The elements of a saved drawing as freecadcmd reads them.
  static std::vector<FreeCadElement> ReadSaved(const QString& path) {
    QProcessEnvironment read = env_;
    const QString json = Scratch("freecad-json") + "/elements.json";
    read.insert("VELMORA_FC_IN", path);
    read.insert("VELMORA_FC_ADDON", kAddon);
    read.insert("VELMORA_FC_JSON", json);
    QString output;
    EXPECT_TRUE(RunFreeCadCmd(kScripts + "/read_drawing.py", read, output)) << output.toStdString();
    QFile file(json);
    std::vector<FreeCadElement> elements;
    if (!file.open(QIODevice::ReadOnly)) return elements;
    // Items that FreeCadElementFromVariant does not turn into an element are skipped.
    for (const QJsonValue& item : QJsonDocument::fromJson(file.readAll()).array())
      if (auto element = FreeCadElementFromVariant(*Variant::FromJson(item)))
        elements.push_back(*element);
    return elements;
  }
  // Returns the first element with that name, or null when none has it.
  static const FreeCadElement* Find(const std::vector<FreeCadElement>& elements,
                                    const QString& name) {
    for (const FreeCadElement& e : elements)
      if (e.name == name) return &e;
    return nullptr;
  }

  // These statics are shared by every test in the suite and set only in SetUpTestSuite, apart from
  // freecad_, which the last test clears.
  static inline std::string skip_;
  static inline std::string failure_;
  static inline QString home_;
  static inline QString drawing_;
  static inline QProcessEnvironment env_;
  static inline FreeCadGui* freecad_ = nullptr;
  static SocketAutomationOptions Patient() {
    SocketAutomationOptions options;
    options.timeouts = {10000, 120000};  // FreeCAD on a machine busy with other tests
    return options;
  }
  // Every Get and Call in the tests goes through this automation, with the patient timeouts.
  SocketAutomation automation_{Patient()};
  test::ScriptedLinkDialogs dialogs_;
  // Answers No to every question and keeps the texts it was shown; the closing test counts the
  // error messages among them.
  ScriptedDialogs questions_{DialogAnswer::No};
  std::unique_ptr<CadLink> link_;
};

// Moves every point by a shift whose digits reach below the millimetre and
// turns texts, blocks and arcs by a local rotation.
constexpr double kShiftX = -100000.0005, kShiftY = 123.4567, kTurn = 1.25;

// Points are flat x, y, z triples, and z is left alone. Example: the Line's start 7500000.123,
// 5600000.456 becomes 7400000.1225, 5600123.9127, digits that a float would lose.
FreeCadElement Moved(FreeCadElement e) {
  for (size_t i = 0; i + 2 < e.points.size(); i += 3) {
    e.points[i] += kShiftX;
    e.points[i + 1] += kShiftY;
  }
  if (e.kind == FreeCadElement::Kind::Text || e.kind == FreeCadElement::Kind::Block ||
      e.kind == FreeCadElement::Kind::Arc) {
    e.angle += kTurn;
    e.startAngle += kTurn;
    e.endAngle += kTurn;
  }
  // After resize(3) only the first triple of an arc is expected, so ExpectSamePlace checks its
  // centre and not any stored end points.
  if (e.kind == FreeCadElement::Kind::Arc) e.points.resize(3);  // the centre decides
  return e;
}

// `actual` may hold more values than `expected`, and only the first expected.size() are compared.
// A failed ASSERT returns from this helper only, and the calling test goes on.
void ExpectSamePlace(const FreeCadElement& expected, const FreeCadElement& actual) {
  const std::string name = expected.name.toStdString();
  ASSERT_GE(actual.points.size(), expected.points.size()) << name;
  for (size_t i = 0; i < expected.points.size(); ++i)
    EXPECT_NEAR(actual.points[i], expected.points[i], kTolerance) << name << " value " << i;
  EXPECT_NEAR(actual.angle, expected.angle, 1e-9) << name;
  EXPECT_NEAR(actual.radius, expected.radius, kTolerance) << name;
}

TEST_F(FreeCadEndToEndTest, ElementsKeepFullPrecisionThroughListUpdateUndoAndSave) {
  const Variant doc = Document();
  QElapsedTimer clock;
  clock.start();
  const std::vector<FreeCadElement> before = ListFreeCadElements(automation_, doc);
  // At least 1 ms, so the rate below never divides by zero.
  const qint64 listMs = std::max<qint64>(1, clock.elapsed());
  std::printf("Listed %zu elements in %lld ms (%.0f elements per second)\n", before.size(),
              static_cast<long long>(listMs), before.size() * 1000.0 / listMs);

  // Exactly as written, at 7,500,000 m: no rounding to the view's floats.
  const FreeCadElement* line = Find(before, "Line");
  ASSERT_NE(line, nullptr);
  // Exact equality of doubles: the values must come back exactly as written.
  EXPECT_EQ(line->points, (std::vector<double>{7500000.123, 5600000.456, 0, 7500100.789,
                                               5600050.001, 0}));
  const FreeCadElement* text = Find(before, "Text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, QStringLiteral("Działka 12/3"));
  EXPECT_NEAR(text->angle, 30, 1e-9);
  ASSERT_NE(Find(before, "Ref"), nullptr);
  EXPECT_EQ(Find(before, "Ref")->blockName, "BlockDef");
  EXPECT_EQ(Find(before, "BlockDef"), nullptr) << "a block definition is no element";
  for (const char* name : {"Wire", "Circle", "Arc", "Point", "Imported"})
    EXPECT_NE(Find(before, name), nullptr) << name;
  // The eight named elements above (Line, Text, Ref, Wire, Circle, Arc, Point, Imported) plus the
  // extra wires.
  ASSERT_EQ(before.size(), 8u + kExtraWires);

  std::vector<FreeCadElement> moved;
  for (const FreeCadElement& e : before) moved.push_back(Moved(e));
  clock.restart();
  // The update returns how many elements it changed, which must equal all that were sent.
  EXPECT_EQ(UpdateFreeCadElements(automation_, doc, moved), static_cast<qint64>(moved.size()));
  const qint64 updateMs = std::max<qint64>(1, clock.elapsed());
  std::printf("Updated %zu elements in %lld ms (%.0f elements per second)\n", moved.size(),
              static_cast<long long>(updateMs), moved.size() * 1000.0 / updateMs);

  const std::vector<FreeCadElement> after = ListFreeCadElements(automation_, doc);
  for (const FreeCadElement& e : moved) {
    const FreeCadElement* now = Find(after, e.name);
    ASSERT_NE(now, nullptr) << e.name.toStdString();
    ExpectSamePlace(e, *now);
  }

  // Saved through a companion file and read back by another FreeCAD.
  const QString copy = Scratch("freecad-saved") + "/moved.FCStd";
  automation_.Call(doc, "SaveCopy", {copy});
  // The temporary companion file must be gone once SaveCopy returns.
  EXPECT_FALSE(QFile::exists(copy + ".velmora-saving.FCStd"));
  const std::vector<FreeCadElement> saved = ReadSaved(copy);
  ASSERT_EQ(saved.size(), moved.size());
  for (const FreeCadElement& e : moved) {
    const FreeCadElement* now = Find(saved, e.name);
    ASSERT_NE(now, nullptr) << e.name.toStdString();
    ExpectSamePlace(e, *now);
  }

  // The whole update was one undo step.
  automation_.Call(doc, "Undo");
  const std::vector<FreeCadElement> undone = ListFreeCadElements(automation_, doc);
  for (const FreeCadElement& e : before) ExpectSamePlace(e, *Find(undone, e.name));
}

TEST_F(FreeCadEndToEndTest, ARefusedElementLeavesTheWholeDrawingAsItWas) {
  const Variant doc = Document();
  const std::vector<FreeCadElement> before = ListFreeCadElements(automation_, doc);
  // The Line's update is valid and the Wire's is not. Checking the Line afterwards shows that the
  // valid part was not applied on its own.
  std::vector<FreeCadElement> update{Moved(*Find(before, "Line")), Moved(*Find(before, "Wire"))};
  update[1].kind = FreeCadElement::Kind::Line;  // the wire is no line
  try {
    UpdateFreeCadElements(automation_, doc, update);
    ADD_FAILURE() << "the update was taken";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.code(), LinkError::BadArgs);
    EXPECT_NE(std::string(error.what()).find("Wire"), std::string::npos) << error.what();
  }
  ExpectSamePlace(*Find(before, "Line"), *Find(ListFreeCadElements(automation_, doc), "Line"));

  // A drawing FreeCAD cannot open: its reason, and the open drawing stays.
  const QString broken = Scratch("freecad-broken") + "/broken.FCStd";
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a zip archive");
  file.close();
  const Variant app = automation_.GetActiveObject(kFreeCadProgId);
  // The failed Open must throw, and the active document must still be the grid drawing loaded at
  // the start.
  EXPECT_THROW(automation_.Call(app, "Open", {broken}), AutomationError);
  EXPECT_EQ(automation_.Get(Document(), "Name").ToString(), "grid");
}

TEST_F(FreeCadEndToEndTest, TheOpenDrawingIsTransformedAndEveryVertexAgreesWithProj) {
  velmora::test::ProjTransform2000To1992 proj, check;
  ASSERT_TRUE(proj.Ready());
  const Variant doc = Document();
  const std::vector<FreeCadElement> before = ListFreeCadElements(automation_, doc);
  // The transform runs against the fixture's link and automation with a PROJ grid transform;
  // `check` is a second instance used only to compute the expected values.
  cadtransform::DrawingTransformContext context{Link(), automation_, proj, {}, {}};
  const cadtransform::DrawingTransformReport report = cadtransform::TransformOpenDrawing(context);
  EXPECT_EQ(report.route, cadtransform::DrawingRoute::FreeCad);
  EXPECT_TRUE(report.started);
  // Every listed element counts as changed, and no point is left untransformed.
  EXPECT_EQ(report.changed, static_cast<int>(before.size()));
  EXPECT_EQ(report.pointsLeft, 0);

  const std::vector<FreeCadElement> after = ListFreeCadElements(automation_, doc);
  for (const FreeCadElement& e : before) {
    const FreeCadElement* now = Find(after, e.name);
    ASSERT_NE(now, nullptr) << e.name.toStdString();
    // For rigid elements only the first triple (the insertion point or centre) is checked against
    // PROJ; the rest of such an element is not projected point by point.
    const bool rigid = e.kind == FreeCadElement::Kind::Text || e.kind == FreeCadElement::Kind::Block ||
                       e.kind == FreeCadElement::Kind::Circle || e.kind == FreeCadElement::Kind::Arc;
    for (size_t i = 0; i < (rigid ? 1 : e.PointCount()); ++i) {
      // The check is given northing (CAD y) first and easting (CAD x) second, and its answer is
      // compared crosswise: t.y against CAD x, t.x against CAD y.
      const TransformedPoint t = check.Transform(e.points[3 * i + 1], e.points[3 * i]);
      ASSERT_TRUE(t.ok);
      EXPECT_NEAR(now->points[3 * i], t.y, 0.001) << e.name.toStdString() << " vertex " << i;
      EXPECT_NEAR(now->points[3 * i + 1], t.x, 0.001) << e.name.toStdString() << " vertex " << i;
    }
  }
  // Texts turn by the grid's local rotation (which is far from nothing here).
  const FreeCadElement& text = *Find(before, "Text");
  const LocalSimilarity local = MeasureLocalSimilarity(check, text.points[0], text.points[1]);
  ASSERT_TRUE(local.ok);
  EXPECT_GT(std::abs(local.rotation), 1e-3);
  // The angle is in degrees and the rotation in radians. Example: a local rotation of 0.01 rad
  // gives 30 + 0.573 = 30.573 degrees.
  EXPECT_NEAR(Find(after, "Text")->angle, 30 + local.rotation * 180 / std::numbers::pi, 1e-9);

  // One Undo reverts the whole transform, which the Line check below confirms.
  automation_.Call(doc, "Undo");  // one step back to the drawing the other tests use
  ExpectSamePlace(*Find(before, "Line"), *Find(ListFreeCadElements(automation_, doc), "Line"));
}

TEST_F(FreeCadEndToEndTest, AScriptedClickPicksTheExactVertexAimedAt) {
  CadLink& link = Link();
  // The wire's second vertex: X (northing) 5600015.004, Y (easting) 7500020.003.
  ASSERT_EQ(link.Picking().ZoomToWindow(5600000, 7500000, 5600100, 7500100), 1);
  const VariantList screen =
      automation_.Call(Document(), "ScreenPoint", {7500020.003, 5600015.004, 0.0}).ToList();
  ASSERT_EQ(screen.size(), 2);
  PickedPoint picked;
  {
    // The scope ends right after PickPoint returns, so the Clicker's destructor stops further
    // clicks before the extents are read.
    Clicker clicker(static_cast<int>(screen[0].ToInteger()), static_cast<int>(screen[1].ToInteger()));
    picked = link.Picking().PickPoint("Wskaż punkt");
  }
  ASSERT_EQ(picked.result, 1);
  // Compared exactly: the pick must return the stored vertex, not the value the view maps the
  // pixel to.
  EXPECT_EQ(picked.x, 5600015.004);
  EXPECT_EQ(picked.y, 7500020.003);

  const DrawingExtents extents = link.Picking().GetDrawingExtents();
  ASSERT_TRUE(extents.ok);
  // These minima equal the Line's start, which lies below and left of every other element.
  EXPECT_EQ(extents.yMin, 7500000.123);
  EXPECT_EQ(extents.xMin, 5600000.456);
}

TEST_F(FreeCadEndToEndTest, AClickFarFromEveryVertexIsExactToTheMillimetre) {
  CadLink& link = Link();
  // No vertex within metres; the view's own mapping rounds to 0.5 m here.
  constexpr double kNorth = 5600040.0567, kEast = 7500040.1234, kHalf = 0.25;
  // A window 0.5 m wide on each axis centred on the target, so one pixel covers far less than a
  // millimetre.
  ASSERT_EQ(link.Picking().ZoomToWindow(kNorth - kHalf, kEast - kHalf, kNorth + kHalf, kEast + kHalf), 1);
  const VariantList screen = automation_.Call(Document(), "ScreenPoint", {kEast, kNorth, 0.0}).ToList();
  ASSERT_EQ(screen.size(), 2);
  PickedPoint picked;
  {
    Clicker clicker(static_cast<int>(screen[0].ToInteger()), static_cast<int>(screen[1].ToInteger()));
    picked = link.Picking().PickPoint("Wskaż punkt");
  }
  ASSERT_EQ(picked.result, 1);
  EXPECT_NEAR(picked.x, kNorth, 0.001);
  EXPECT_NEAR(picked.y, kEast, 0.001);
}

// The list of drawings through freecadcmd, without FreeCAD's window: names
// that a careless script would break on, a file FreeCAD cannot open, a DXF
// file (never given to FreeCAD), ".bak" copies, and every vertex against PROJ.
TEST_F(FreeCadEndToEndTest, AListOfDrawingsIsTransformedByFreeCadWithoutItsWindow) {
  const QString folder = Scratch("freecad-list");
  // A name with spaces, single and double quotes, a backslash and Polish letters.
  const QString odd = folder + "/Plan 'A' \"B\" \\ Łódź.FCStd";
  const QString plain = folder + "/plain.FCStd";
  const QString broken = folder + "/broken.FCStd";
  const QString dxf = folder + "/plan.dxf";
  for (const QString& copy : {odd, plain}) ASSERT_TRUE(QFile::copy(drawing_, copy));
  velmora::test::WriteFile(broken.toStdString(), "not a zip archive");
  velmora::test::WriteFile(dxf.toStdString(), "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  // Rows in this order: odd, broken, dxf, plain. The status checks below refer to them by index.
  std::vector<cadtransform::DrawingListRow> rows{{odd, {}}, {broken, {}}, {dxf, {}}, {plain, {}}};
  // The untouched source drawing, read by freecadcmd, is the reference for all the checks below.
  const std::vector<FreeCadElement> before = ReadSaved(drawing_);

  velmora::test::ProjTransform2000To1992 proj, check;
  ASSERT_TRUE(proj.Ready());
  cadtransform::FreeCadBatchSettings batch;
  batch.addonFolder = kAddon;
  batch.startMs = kScriptMs;
  batch.requestMs = kScriptMs;
  QElapsedTimer clock;
  clock.start();
  const cadtransform::DrawingListOutcome outcome =
      cadtransform::RunFreeCadDrawingList(proj, {}, {}, rows, {true}, batch);
  std::printf("freecadcmd: a list of 4 drawings (2 of %zu elements) in %lld ms\n", before.size(),
              static_cast<long long>(clock.elapsed()));
  EXPECT_FALSE(outcome.linkLost) << outcome.message.toStdString();
  // Only the two real FreeCAD drawings are done; the unreadable file and the DXF are marked as not
  // opened.
  EXPECT_EQ(outcome.done, 2);
  const QString done = QString::fromUtf8(cadtransform::kStatusDone);
  const QString notOpened = QString::fromUtf8(cadtransform::kStatusNotOpened);
  EXPECT_EQ(rows[0].status, done);
  EXPECT_EQ(rows[1].status, notOpened);
  EXPECT_EQ(rows[2].status, notOpened);
  EXPECT_EQ(rows[3].status, done);
  // The DXF and the broken file must keep their exact contents.
  EXPECT_EQ(velmora::test::ReadFile(dxf.toStdString()), "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  EXPECT_EQ(velmora::test::ReadFile(broken.toStdString()), "not a zip archive");
  for (const QString& path : {odd, plain}) {
    // Each transformed drawing leaves a .bak copy that is byte for byte the original.
    EXPECT_EQ(velmora::test::ReadFile((path + ".bak").toStdString()), velmora::test::ReadFile(drawing_.toStdString()));
    EXPECT_FALSE(QFile::exists(path + ".velmora-saving.FCStd"));
  }

  for (const QString& path : {odd, plain}) {
    // Read back under a plain name: FreeCAD takes a backslash for a folder separator.
    const QString readable = Scratch("freecad-readable") + "/saved.FCStd";
    ASSERT_TRUE(QFile::copy(path, readable));
    const std::vector<FreeCadElement> after = ReadSaved(readable);
    ASSERT_EQ(after.size(), before.size());
    for (const FreeCadElement& e : before) {
      const FreeCadElement* now = Find(after, e.name);
      ASSERT_NE(now, nullptr) << e.name.toStdString();
      const bool rigid = e.kind == FreeCadElement::Kind::Text || e.kind == FreeCadElement::Kind::Block ||
                         e.kind == FreeCadElement::Kind::Circle || e.kind == FreeCadElement::Kind::Arc;
      for (size_t i = 0; i < (rigid ? 1 : e.PointCount()); ++i) {
        const TransformedPoint t = check.Transform(e.points[3 * i + 1], e.points[3 * i]);
        ASSERT_TRUE(t.ok);
        EXPECT_NEAR(now->points[3 * i], t.y, 0.001) << e.name.toStdString() << " vertex " << i;
        EXPECT_NEAR(now->points[3 * i + 1], t.x, 0.001) << e.name.toStdString() << " vertex " << i;
      }
    }
    const FreeCadElement& text = *Find(before, "Text");
    const LocalSimilarity local = MeasureLocalSimilarity(check, text.points[0], text.points[1]);
    EXPECT_NEAR(Find(after, "Text")->angle, 30 + local.rotation * 180 / std::numbers::pi, 1e-9);
  }
}

// The second GUI runs on the same home and socket folder. Its destructor kills it when the test
// ends.
TEST_F(FreeCadEndToEndTest, ASecondFreeCadLeavesTheSocketToTheFirst) {
  FreeCadGui second(env_, drawing_);
  EXPECT_TRUE(second.Said("another FreeCAD already serves", kStartMs)) << second.Output().toStdString();
  LinkConnection connection({10000, 10000});
  const LinkResult opened = connection.Open(SocketKind::Ole, kFreeCadProgId, "test");
  ASSERT_TRUE(opened.ok()) << opened.message.toStdString() << "\n"
                           << freecad_->Output().toStdString() << "\n"
                           << second.Output().toStdString();
  // The socket must still lead to the suite's FreeCAD, found by its process id.
  EXPECT_EQ(connection.Peer().pid, freecad_->Pid());
}

TEST_F(FreeCadEndToEndTest, ASocketOfAnotherUserIsRefused) {
  // Root in CI can hand a socket to another user; others cannot, and skip.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a socket to another user";
  // A socket for a made-up program, served by this test and then handed to another uid and gid.
  const QString path = SocketPath(SocketKind::Ole, "Other.Application");
  QLocalServer server;
  ASSERT_TRUE(server.listen(path));
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
  LinkConnection connection;
  const LinkResult opened = connection.Open(SocketKind::Ole, "Other.Application", "test");
  // The link refuses to connect and says why, instead of talking to that server.
  EXPECT_EQ(opened.error, LinkError::Unreachable);
  EXPECT_TRUE(opened.message.contains("another user")) << opened.message.toStdString();
}

TEST_F(FreeCadEndToEndTest, TheAddOnServesOnlyASocketOfItsOwnInAPrivateFolder) {
  // serve_checks.py runs each case in freecadcmd and writes one result per case to the JSON. A
  // case's value holds the add-on's refusal message and is empty when the add-on served.
  QProcessEnvironment checks = env_;
  const QString json = Scratch("freecad-serve") + "/results.json";
  checks.insert("VELMORA_FC_ADDON", kAddon);
  checks.insert("VELMORA_FC_SCRATCH", Scratch("freecad-serve-folders"));
  checks.insert("VELMORA_FC_JSON", json);
  QString output;
  ASSERT_TRUE(RunFreeCadCmd(kScripts + "/serve_checks.py", checks, output)) << output.toStdString();
  QFile file(json);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << output.toStdString();
  const QJsonObject results = QJsonDocument::fromJson(file.readAll()).object();
  EXPECT_TRUE(results["open-folder"].toString().contains("open to other users")) << output.toStdString();
  EXPECT_TRUE(results["plain-file"].toString().contains("not a socket of this user"));
  // Only root can set up the other-user case, as in the test above.
  if (::geteuid() == 0) {
    EXPECT_TRUE(results["other-user"].toString().contains("not a socket of this user")) << output.toStdString();
  }
  // Unlike the cases above, a leftover socket that no one answers must not be refused.
  EXPECT_EQ(results["stale"].toString(), "") << "a socket nothing answers on is taken over";
}

// Last: it closes FreeCAD (and starts another on the socket it left).
TEST_F(FreeCadEndToEndTest, FreeCadClosedDuringAPickIsToldAndNothingHangs) {
  // Interactive, so the lost link is reported through questions_, which this test counts below.
  CadLink& link = Link();
  link.interactive = true;
  const pid_t pid = static_cast<pid_t>(freecad_->Pid());
  // FreeCAD is killed after 1.5 s, while PickPoint is still waiting for a click that never comes,
  // since no Clicker runs here.
  std::thread closer([pid] {
    QThread::msleep(1500);
    ::kill(pid, SIGKILL);
  });
  QElapsedTimer clock;
  clock.start();
  const PickedPoint picked = link.Picking().PickPoint("Wskaż punkt");
  closer.join();
  // The process is already dead, so Kill only reaps it. Setting the pointer to null makes SetUp
  // fail any test that runs later.
  delete freecad_;
  freecad_ = nullptr;
  EXPECT_EQ(picked.result, 0);
  // The pick must end before its own time limit runs out, not hang.
  EXPECT_LT(clock.elapsed(), kFreeCadPickSeconds * 1000);
  const auto errors = questions_.TextsWithIcon(MessageIcon::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("FreeCAD"), std::string::npos) << errors[0];

  // The killed FreeCAD left its socket file; the one the link starts on demand
  // (with the add-on from beside the program) takes it over.
  ASSERT_TRUE(QFile::exists(SocketPath(SocketKind::Ole, kFreeCadProgId)));
  // Copies FreeCAD's environment into this process, so a FreeCAD started by the link gets the same
  // home, XDG folders and display settings.
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "QTWEBENGINE_DISABLE_SANDBOX",
                           "QT_QPA_PLATFORM"})
    qputenv(name, env_.value(name).toLocal8Bit());
  // A start command that loads the add-on with -M from kAddon. It is reset straight after, so the
  // custom start affects only this call.
  SetFreeCadStart({{"freecad", "-", "-M", kAddon}, kStartMs});
  const Variant app = FreeCadApplication(link);
  SetFreeCadStart({});
  LinkConnection started({10000, 10000});
  ASSERT_TRUE(started.Open(SocketKind::Ole, kFreeCadProgId, "test").ok());
  // The pid must be greater than 1, that is, a real process that the kill below can target.
  const pid_t startedPid = static_cast<pid_t>(started.Peer().pid);
  ASSERT_GT(startedPid, 1);
  EXPECT_TRUE(app.IsObject());
  // The start on demand shows no error of its own, so the only error is the lost pick.
  EXPECT_EQ(questions_.TextsWithIcon(MessageIcon::Error).size(), 1u) << "only the lost pick was told";
  ::kill(startedPid, SIGKILL);
}

}  // namespace
}  // namespace velmora::cadlink
