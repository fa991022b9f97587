// A list of design files run through the real velmora-cadsim playing
// MicroStation V7 over DDE, V8 over automation (BASIC macros) and MicroStation
// 10 (the element walk over its object model). MicroStation writes every change
// to the design file as it is made, so nothing is "saved": a read-only design
// keeps nothing, and a drawing stopped part of the way is put back as it was.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>
#include <filesystem>
#include <fstream>

#include "../cadtransform/ProjTransform.h"
#include "DxfFile.h"
#include "LinkTestSupport.h"
#include "OpenDesktop.h"
#include "SimulatorProcess.h"
#include "cadlink/CadLink.h"
#include "cadlink/LinkSettings.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketDdeClient.h"
#include "cadlink/SocketFolder.h"
#include "cadtransform/DrawingListRun.h"
#include "common/Registry.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

using cadlink::SocketKind;
using cadtransform::DrawingRoute;

// Tolerance for comparing coordinates: one thousandth of a unit, which is one millimetre because
// the 2000/7 coordinates below are in metres.
constexpr double kMillimetre = 0.001;
// Passed to the simulator as its --behave argument for kTen only; the other platforms pass nothing
// and keep the simulator's own version.
const char* const kTenVersion = "version=10.17.02.61";

// Both overloads turn a row status (QString) or a status constant (char pointer) into std::string,
// so EXPECT_EQ compares the text and not pointers, and prints both sides readably on failure.
std::string Status(const QString& text) { return text.toStdString(); }
std::string Status(const char* text) { return text; }

// Reads the whole file as raw bytes, so a design can be compared byte for byte before and after a
// run; a file that cannot be opened reads as an empty string.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Private copies left beside the designs.
int HiddenFiles(const std::filesystem::path& folder) {
  // Looks only at the folder's own entries, not its subfolders, and counts each name that begins
  // with a dot.
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    count += entry.path().filename().string().front() == '.';
  return count;
}

// Line strings of three vertices in 2000/7, Kraków.
cadsim::Drawing LineStrings(int count) {
  // Each line string is moved i metres east so that no two are equal; with count 20 the first
  // vertices run from x 7424000 to 7424019, each at y 5548000.
  cadsim::Drawing d;
  for (int i = 0; i < count; ++i) {
    cadsim::Entity e;
    e.type = "LWPOLYLINE";
    e.points = {{7424000.0 + i, 5548000, 0, 0}, {7424000.0 + i, 5548010, 0, 0}, {7424005.0 + i, 5548010, 0, 0}};
    d.Add(e);
  }
  return d;
}

// The test's view of one MicroStation: `code` goes to the simulator's --platform and to the link,
// `ole` picks the service, the socket kind and the useaxauto registry value, and `route` is the
// drawing route that detection must choose.
struct Platform {
  int code;
  bool ole;
  const char* behave;  // nullptr: the simulator's own version
  DrawingRoute route;
  // kV8 and kTen have the same code and the same ole flag, so only the route tells MicroStation 10
  // from V8.
  const char* Name() const { return route == DrawingRoute::Com ? "MicroStation 10" : code == 1 ? "V7" : "V8"; }
  const char* Service() const { return ole ? "MicroStationDGN.Application" : "Ustn"; }
  SocketKind Kind() const { return ole ? SocketKind::Ole : SocketKind::Dde; }
};

// V7 is reached over DDE through the "Ustn" service; V8 and MicroStation 10 are reached over
// automation.
const Platform kV7{1, false, nullptr, DrawingRoute::Basic};
const Platform kV8{2, true, nullptr, DrawingRoute::Basic};
const Platform kTen{2, true, kTenVersion, DrawingRoute::Com};

class MicroStationListEndToEnd : public ::testing::Test {
 protected:
  // One display is shared by every test in the suite. It is opened once here and deleted after the
  // last test.
  static void SetUpTestSuite() { desktop_ = OpenDesktop(); }
  static void TearDownTestSuite() {
    delete desktop_;
    desktop_ = nullptr;
  }
  void SetUp() override {
    // With no display there is nothing to run against, so the test is skipped with the reason the
    // desktop gives.
    if (!desktop_->Unavailable().isEmpty()) GTEST_SKIP() << desktop_->Unavailable().toStdString();
    ASSERT_TRUE(proj_.Ready());
  }
  // A fresh simulator with `start` open and the link to it as detection leaves it.
  void Start(const Platform& p, const std::string& start) {
    // The old link is dropped before the old simulator, so each loop pass starts with neither one
    // left from the pass before.
    link_.reset();
    sim_.reset();
    cadlink::test::UseFreshRuntimeFolder();
    // An empty string from EnsureSocketFolder means the socket folder is ready.
    ASSERT_TRUE(cadlink::EnsureSocketFolder().isEmpty());
    QStringList arguments{"--platform", QString::number(p.code), "--drawing", QString::fromStdString(start)};
    if (p.behave) arguments << "--behave" << p.behave;
    sim_ = std::make_unique<SimulatorProcess>(arguments);
    // Waits until the simulator serves the platform's own link and also its automation ProgID. V7
    // serves this ProgID besides its DDE service, so both are up before detection looks for them.
    ASSERT_TRUE(sim_->Serves(p.Kind(), p.Service()));
    ASSERT_TRUE(sim_->Serves(SocketKind::Ole, p.code == 1 ? "MicroStation.Application" : "MicroStationDGN.Application"));
    cadlink::SocketAutomationOptions options;
    // These are the same automation limits as the DDE client below: timeouts of 1000 and 5000 ms
    // and a busy limit of 10 s.
    options.timeouts = {1000, 5000};
    options.busyLimitMs = 10000;
    options.createWaitMs = 3000;
    automation_ = std::make_unique<cadlink::SocketAutomation>(options);
    cadlink::CadLinkServices services;
    services.automation = automation_.get();
    services.makeDdeClient = [] { return std::make_unique<cadlink::SocketDdeClient>(cadlink::LinkTimeouts{1000, 5000}, 10000); };
    services.desktop = desktop_;
    services.linkDialogs = &linkDialogs_;
    services.userDialogs = &dialogs_;
    services.applicationTitle = QStringLiteral("Velmora");
    link_ = std::make_unique<cadlink::CadLink>(services);
    link_->platform = p.code;
    link_->interactive = false;
    // The registry value is written before InitCadLink so that detection reads the chosen
    // useaxauto. The setting is then forced again and the connection closed, which leaves the link
    // as detection leaves it with no connection open.
    WriteRegistryString(RegistryRoot::CurrentUser, cadlink::PlatformKeyPath(p.code, 0), "useaxauto", p.ole ? "1" : "0");
    ASSERT_TRUE(link_->InitCadLink());
    link_->settings.useAxAuto = p.ole;
    link_->CloseCadConnection();
    // The route is chosen from the link alone. kTen's --behave version makes it Com, while V7 and
    // V8 get Basic.
    ASSERT_EQ(cadtransform::ChooseDrawingRoute(*link_), p.route);
  }
  // The context gets empty transform options and the given abort test. RunDrawingList writes each
  // row's status back into rows_, and the single option passed is whether backup copies are kept.
  cadtransform::DrawingListOutcome Run(bool backups, cadtransform::AbortTest aborted = {}) {
    cadtransform::DrawingTransformContext context{*link_, *automation_, proj_, {}, std::move(aborted)};
    cadtransform::LinkDrawingFiles files(*link_, *automation_);
    return cadtransform::RunDrawingList(context, files, rows_, {backups});
  }
  // EXPECT rather than ASSERT, so the path is returned even if saving failed and the later byte
  // comparisons report it.
  std::string Write(const std::filesystem::path& path, int lineStrings) {
    EXPECT_TRUE(cadsim::SaveDxf(path.string(), LineStrings(lineStrings)).ok);
    return path.string();
  }
  // proj_.Transform takes and returns coordinates in the order opposite to the drawing's x,y. That
  // is why y goes in first and the result's y is compared with the drawing's x.
  void ExpectTransformed(const std::string& path, int lineStrings) {
    cadsim::Drawing saved;
    ASSERT_TRUE(cadsim::LoadDxf(path, saved).ok);
    const cadsim::Drawing source = LineStrings(lineStrings);
    ASSERT_EQ(saved.entities.size(), source.entities.size());
    for (std::size_t i = 0; i < saved.entities.size(); ++i) {
      // LineStrings always gives three vertices per entity.
      for (std::size_t k = 0; k < 3; ++k) {
        const cadsim::Vertex &is = saved.entities[i].points[k], &was = source.entities[i].points[k];
        const TransformedPoint t = proj_.Transform(was.y, was.x);
        EXPECT_NEAR(is.x, t.y, kMillimetre);
        EXPECT_NEAR(is.y, t.x, kMillimetre);
      }
    }
  }

  static inline cadlink::X11Desktop* desktop_ = nullptr;
  ProjTransform2000To1992 proj_;
  std::unique_ptr<SimulatorProcess> sim_;
  std::unique_ptr<cadlink::SocketAutomation> automation_;
  cadlink::test::ScriptedLinkDialogs linkDialogs_;
  // Every question put to the user is answered No.
  ScriptedDialogs dialogs_{DialogAnswer::No};
  std::unique_ptr<cadlink::CadLink> link_;
  // One row per listed design. The run fills in each row's status, and rows it never reaches stay
  // empty.
  std::vector<cadtransform::DrawingListRow> rows_;
};

// Three design files: one transformed, one MicroStation refuses (not a design
// file), one read-only, in a folder whose name has a blank.
TEST_F(MicroStationListEndToEnd, ThreeDesignFilesOneRefusedOneReadOnly) {
  // V7 and MicroStation 10 keep backup copies and V8 does not, so both branches of the .bak checks
  // are exercised.
  const std::vector<std::pair<Platform, bool>> cases{{kV7, true}, {kV8, false}, {kTen, true}};
  for (const auto& [platform, backups] : cases) {
    SCOPED_TRACE(std::string(platform.Name()) + (backups ? " with copies" : ""));
    // Both the scratch folder and the subfolder have a blank in their names, so paths with spaces
    // reach the macros.
    const auto folder = MakeScratchFolder("ms list") / "plans 1";
    std::filesystem::create_directories(folder);
    // The drawing open at start is not in the list, so it must get no backup copy.
    const std::string start = Write(folder / "start.dxf", 1);
    const std::string good = Write(folder / "a.dxf", 20), readOnly = Write(folder / "c.dxf", 2);
    const std::string refused = WriteFile(folder / "b.dxf", "not a design file\n").string();
    // Removing the owner's write permission is what makes c.dxf come out as NotSaved instead of
    // Done.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    // Snapshots are taken before the simulator starts, so any change it makes would show up.
    const std::string goodBefore = Read(good), refusedBefore = Read(refused), readOnlyBefore = Read(readOnly);
    Start(platform, start);
    // Row order is good, refused, read-only, and the status checks below index rows_ in that
    // order.
    rows_ = {{QString::fromStdString(good), {}}, {QString::fromStdString(refused), {}}, {QString::fromStdString(readOnly), {}}};
    const cadtransform::DrawingListOutcome outcome = Run(backups);
    EXPECT_FALSE(outcome.aborted);
    EXPECT_FALSE(outcome.linkLost);
    // Only a.dxf is transformed: the refused design never opens, and the read-only one keeps
    // nothing.
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(Status(rows_[0].status), Status(cadtransform::kStatusDone));
    EXPECT_EQ(Status(rows_[1].status), Status(cadtransform::kStatusNotOpened));
    EXPECT_EQ(Status(rows_[2].status), Status(cadtransform::kStatusNotSaved));
    ExpectTransformed(good, 20);
    EXPECT_TRUE(Read(refused) == refusedBefore) << refused;
    EXPECT_TRUE(Read(readOnly) == readOnlyBefore) << readOnly;
    // With copies, every listed file gets a .bak holding its original bytes, even the refused and
    // read-only ones. Without copies, none of them gets one.
    for (const auto& [path, before] : {std::pair{good, goodBefore}, {refused, refusedBefore}, {readOnly, readOnlyBefore}}) {
      EXPECT_EQ(std::filesystem::exists(path + ".bak"), backups) << path;
      if (backups) {
        EXPECT_TRUE(Read(path + ".bak") == before) << path;
      }
    }
    EXPECT_FALSE(std::filesystem::exists(start + ".bak"));
    // No hidden private copy may be left beside the designs after the run.
    EXPECT_EQ(HiddenFiles(folder), 0);
  }
}

// A run stopped inside the first of three drawings, by the abort button or by
// MicroStation dying: the drawing is as it was on disk, the others untouched.
// The element walk asks the abort test every 100 elements, the BASIC route
// between its two macros.
TEST_F(MicroStationListEndToEnd, StoppedInsideADrawingLeavesItAsItWas) {
  // One stop scenario: which MicroStation, whether the stop comes from the abort button or from
  // killing the simulator, and which abort-test call inside the first drawing triggers it.
  struct Case {
    Platform platform;
    bool kill;       // MicroStation dies instead of the abort button
    int atTest;      // the abort test's call inside the first drawing that stops it
  };
  // V7's BASIC route is stopped at its first call, between its two macros. MicroStation 10's
  // element walk is stopped at its second call, which comes once the walk is well into the 250
  // line strings.
  const std::vector<Case> cases{{kV7, false, 1}, {kTen, false, 2}, {kV7, true, 1}, {kTen, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform.Name()) + (c.kill ? " dies" : " aborted"));
    const auto folder = MakeScratchFolder("ms stop");
    const std::string start = Write(folder / "start.dxf", 1);
    // The 250 line strings give the element walk more than one check for abort inside this
    // drawing.
    const std::string big = Write(folder / "big.dxf", 250);
    const std::string second = Write(folder / "second.dxf", 2), third = Write(folder / "third.dxf", 2);
    const std::string bigBefore = Read(big), secondBefore = Read(second), thirdBefore = Read(third);
    Start(c.platform, start);
    rows_ = {{QString::fromStdString(big), {}}, {QString::fromStdString(second), {}}, {QString::fromStdString(third), {}}};
    // `tests` counts only calls made while the first row reads Transforming. Calls made before or
    // after that drawing do not count toward atTest.
    int tests = 0;
    bool stop = false;
    const cadtransform::DrawingListOutcome outcome = Run(false, [&] {
      // The status is compared as a QString, because the row holds QString and the constant is
      // UTF-8 text.
      if (rows_[0].status == QString::fromUtf8(cadtransform::kStatusTransforming) && ++tests == c.atTest) {
        stop = true;
        // In the kill case the simulator dies and the test keeps returning false. The run must
        // then stop because the link is lost, not because of an abort.
        if (c.kill) sim_->Kill();
      }
      // Once the stop is set, every later call also reports an abort, so the run cannot miss it.
      return stop && !c.kill;
    });
    EXPECT_TRUE(stop);
    EXPECT_EQ(outcome.done, 0);
    EXPECT_EQ(outcome.linkLost, c.kill);
    EXPECT_EQ(outcome.aborted, !c.kill);
    EXPECT_EQ(Status(rows_[0].status), Status(c.kill ? cadtransform::kStatusLinkLost : cadtransform::kStatusAborted));
    // The second and third designs are never tried, so their statuses stay empty.
    EXPECT_TRUE(rows_[1].status.isEmpty());
    EXPECT_TRUE(rows_[2].status.isEmpty());
    // The first drawing was partly written when it stopped, yet it must match its bytes from
    // before the run, with no hidden copy left behind.
    EXPECT_TRUE(Read(big) == bigBefore) << big;
    EXPECT_EQ(HiddenFiles(folder), 0);
    EXPECT_TRUE(Read(second) == secondBefore) << second;
    EXPECT_TRUE(Read(third) == thirdBefore) << third;
  }
}

// MicroStation dies between two drawings: the next does not open, and the run
// ends there rather than trying every file left.
TEST_F(MicroStationListEndToEnd, DyingBetweenDrawingsEndsTheRun) {
  // Only V7 (BASIC) and MicroStation 10 (element walk) are run here.
  for (const Platform& platform : {kV7, kTen}) {
    SCOPED_TRACE(platform.Name());
    const auto folder = MakeScratchFolder("ms gone");
    const std::string start = Write(folder / "start.dxf", 1);
    const std::string first = Write(folder / "first.dxf", 3);
    const std::string second = Write(folder / "second.dxf", 2), third = Write(folder / "third.dxf", 2);
    const std::string secondBefore = Read(second), thirdBefore = Read(third);
    Start(platform, start);
    rows_ = {{QString::fromStdString(first), {}}, {QString::fromStdString(second), {}}, {QString::fromStdString(third), {}}};
    // The simulator is killed as soon as the first row reads Done. The abort test always returns
    // false, so the run can only end through the lost link.
    const cadtransform::DrawingListOutcome outcome = Run(false, [&] {
      if (rows_[0].status == QString::fromUtf8(cadtransform::kStatusDone)) sim_->Kill();
      return false;
    });
    EXPECT_TRUE(outcome.linkLost);
    EXPECT_EQ(Status(rows_[0].status), Status(cadtransform::kStatusDone));
    // The second design fails to open and gets LinkLost. The third is never tried, which shows
    // that the run ends at the first lost link.
    EXPECT_EQ(Status(rows_[1].status), Status(cadtransform::kStatusLinkLost));
    EXPECT_TRUE(rows_[2].status.isEmpty());
    // The first drawing was finished before the kill and keeps its transformed content.
    ExpectTransformed(first, 3);
    EXPECT_TRUE(Read(second) == secondBefore) << second;
    EXPECT_TRUE(Read(third) == thirdBefore) << third;
  }
}

}  // namespace
}  // namespace velmora::test
