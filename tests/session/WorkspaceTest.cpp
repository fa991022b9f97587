// The workspace: one set-up prepared again and again, two set-ups side by side
// in one process, and a prepared transformation taken away for other work.
#include "session/Workspace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "controlpoints/ControlPointTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"
#include "systems/BuiltInSystems.h"
#include "systems/ProjTransformer.h"

namespace velmora {
namespace {

// kUtmX, kUtmY lie on the zone-34 central meridian. k2000X, k2000Y lie inside the 2000/7 extent in
// the catalogue below.
constexpr const char* kUtm34 =
    "+proj=utm +zone=34 +ellps=WGS84 +towgs84=0,0,0,0,0,0,0 +units=m +no_defs";
constexpr const char* kWgs84 = "+proj=longlat +ellps=WGS84 +towgs84=0,0,0 +no_defs";
constexpr double kUtmX = 5800000, kUtmY = 500000;
constexpr double k2000X = 5762899.772, k2000Y = 7500000;

std::string Line(const std::string& name, const std::string& extent,
                 const std::string& definition, const std::string& options = {}) {
  // Fields here are separated by spaces, not tabs.
  std::string line = "\"" + name + "\" " + extent + " 0 \"" + definition + "\"";
  if (!options.empty()) line += " \"" + options + "\"";
  return line + "\n";
}

// All projected entries share the UTM definition. For the built-in names 2000/7 and 1992, the
// tests expect results equal to the built-in formulas, not to this definition. "Strefa 3 kor"
// carries the option kor65=3.
std::string CatalogueFile() {
  return test::WriteFile(test::MakeScratchFolder("workspace") / "proj.txt",
                         Line("2000/7", "5418000 7382000 6097000 7618000", kUtm34) +
                             Line("1992", "130000 140000 800000 900000", kUtm34) +
                             Line("UTM 34N", "5000000 200000 6100000 800000", kUtm34) +
                             Line("WGS 84", "48.9 14 55 24.3", kWgs84) +
                             Line("Strefa 3 kor", "5300000 3300000 6100000 3800000", kUtm34,
                                  "kor65=3"))
      .string();
}

TransformationSettings Between(const std::string& source, const std::string& target) {
  TransformationSettings settings;
  settings.sourceName = source;
  settings.targetName = target;
  return settings;
}

TransformationSettings Method(int kind) {
  TransformationSettings settings;
  settings.kind = kind;
  return settings;
}

// Loads both built-in parameter sets and runs BuiltInChain, which changes X and Y in place. A
// failed load shows up as a failed expectation, since ok is always true here.
TransformedPoint BuiltInReference(const char* source, const char* target, double X, double Y) {
  BuiltInParameters from, to;
  EXPECT_TRUE(LoadBuiltInSystem(source, false, from));
  EXPECT_TRUE(LoadBuiltInSystem(target, false, to));
  BuiltInChain(from, to, X, Y);
  return {X, Y, true};
}

// A separate PROJ transformer, so the session's result can be compared with PROJ used directly.
TransformedPoint ProjReference(const char* source, const char* target, double X, double Y) {
  ProjTransformer proj;
  std::string error;
  EXPECT_TRUE(proj.SetDefinition(ProjTransformer::kSourceSlot, source, error)) << error;
  EXPECT_TRUE(proj.SetDefinition(ProjTransformer::kTargetSlot, target, error)) << error;
  EXPECT_TRUE(proj.Transform(X, Y));
  return {X, Y, true};
}

// Exact equality: the session must give the same bits as the direct call.
void ExpectSame(const TransformedPoint& actual, const TransformedPoint& expected) {
  ASSERT_TRUE(actual.ok);
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
}

void ExpectWindow(const ExtentWindow& w, double xmin, double ymin, double xmax, double ymax) {
  EXPECT_EQ(w.xmin, xmin);
  EXPECT_EQ(w.ymin, ymin);
  EXPECT_EQ(w.xmax, xmax);
  EXPECT_EQ(w.ymax, ymax);
}

// Three control points of an affine fit and one more point of the same map.
void AddAffinePoints(ZmGridModel& table, double shift) {
  AddPointPair(table, 5800000, 6500000, 500000 + shift, 600000);
  AddPointPair(table, 5801000, 6500000, 501000 + shift, 600010);
  AddPointPair(table, 5800000, 6524000, 499990 + shift, 624000);
}

class WorkspaceTest : public ::testing::Test {
 protected:
  // catalogue_ is declared first, so the file is written before the constructor body points the
  // catalogue at it.
  WorkspaceTest() { workspace_.SystemCatalogue().UseCatalogueFile(catalogue_); }

  std::string catalogue_ = CatalogueFile();
  ScriptedDialogs dialogs_;
  Workspace workspace_{dialogs_};
};

TEST_F(WorkspaceTest, PreparedTwiceWithDifferentSystems) {
  const TransformedPoint builtIn = BuiltInReference("2000/7", "1992", k2000X, k2000Y);
  const TransformedPoint proj = ProjReference(kUtm34, kWgs84, kUtmX, kUtmY);
  TransformationSession& session = workspace_.Session();
  // Two rounds of the same pair of set-ups show that nothing carries over from one preparation to
  // the next. TargetArea is the target's catalogue extent.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(workspace_.Prepare(Between("2000/7", "1992")));
    ExpectSame(session.TransformPoint(k2000X, k2000Y), builtIn);
    EXPECT_FALSE(session.ResultInDegrees());
    ExpectWindow(session.Window(), 5418000, 7382000, 6097000, 7618000);
    ExpectWindow(session.TargetArea(), 130000, 140000, 800000, 900000);

    ASSERT_TRUE(workspace_.Prepare(Between("UTM 34N", "WGS 84")));
    ExpectSame(session.TransformPoint(kUtmX, kUtmY), proj);
    EXPECT_TRUE(session.ResultInDegrees());
    ExpectWindow(session.TargetArea(), 48.9, 14, 55, 24.3);
  }
  // A target without a catalogue line has no area.
  ASSERT_TRUE(workspace_.Prepare(Between("2000/7", "1965/3")));
  EXPECT_TRUE(session.TargetArea().IsEmpty());
  EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(WorkspaceTest, PreparationReadsTheCatalogueOnce) {
  int reads = 0;
  // The reader counts every time the catalogue is read; each preparation must read it once,
  // including the kor65 system.
  workspace_.SystemCatalogue().SetFileReader([&reads](const std::string& path) {
    ++reads;
    std::ifstream in(path, std::ios::binary);
    return std::optional<std::string>(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  });
  for (const auto& [source, target] : {std::pair{"UTM 34N", "2000/7"}, {"2000/7", "1992"},
                                       {"UTM 34N", "WGS 84"}, {"Strefa 3 kor", "UTM 34N"}}) {
    reads = 0;
    ASSERT_TRUE(workspace_.Prepare(Between(source, target))) << source << " " << target;
    EXPECT_EQ(reads, 1) << source << " " << target;
  }
}

TEST_F(WorkspaceTest, ControlPointWindowIsTheBoxOfThePointsInUseWidened) {
  AddAffinePoints(workspace_.ControlPointTable(), 0);
  ASSERT_TRUE(workspace_.Prepare(Method(kKindAffine)));
  // A 24 km network: a point at its far side is inside the window.
  ExpectWindow(workspace_.Session().Window(), 5790000, 6490000, 5811000, 6534000);
  EXPECT_TRUE(workspace_.Session().TargetArea().IsEmpty());
}

// Each workspace has its own dialogs, catalogue, corrections and control-point table, and each
// must give exactly the reference result however calls to the two interleave.
TEST(Workspaces, TwoSideBySideKeepTheirOwnSetUps) {
  const std::string catalogue = CatalogueFile();
  ScriptedDialogs dialogsA, dialogsB;
  Workspace a(dialogsA), b(dialogsB);
  a.SystemCatalogue().UseCatalogueFile(catalogue);
  b.SystemCatalogue().UseCatalogueFile(catalogue);

  ASSERT_TRUE(a.Prepare(Between("UTM 34N", "WGS 84")));
  ASSERT_TRUE(b.Prepare(Between("2000/7", "1992")));
  const TransformedPoint proj = ProjReference(kUtm34, kWgs84, kUtmX, kUtmY);
  const TransformedPoint builtIn = BuiltInReference("2000/7", "1992", k2000X, k2000Y);
  for (int i = 0; i < 3; ++i) {
    ExpectSame(a.Session().TransformPoint(kUtmX, kUtmY), proj);
    ExpectSame(b.Session().TransformPoint(k2000X, k2000Y), builtIn);
  }
  EXPECT_TRUE(a.Session().ResultInDegrees());
  EXPECT_FALSE(b.Session().ResultInDegrees());

  // Each has its own 1965 tables: a faulty kor65.txt stops only its own workspace.
  const auto faulty = test::MakeScratchFolder("badkor65");
  // The faulty file makes Load fail with an error text. Workspace a then shows that text before
  // the invalid-systems box, while b, with its own tables, still prepares.
  test::WriteFile(faulty / "kor65.txt", "table 1 1\ndegree x\n");
  std::string error;
  ASSERT_FALSE(a.Corrections().Load(faulty, error));
  EXPECT_FALSE(a.Prepare(Between("UTM 34N", "Strefa 3 kor")));
  ASSERT_EQ(dialogsA.Shown().size(), 2u);
  EXPECT_EQ(dialogsA.Shown()[0].text, error);
  EXPECT_EQ(dialogsA.Shown()[1].text, kInvalidSystemsText);
  EXPECT_TRUE(b.Prepare(Between("UTM 34N", "Strefa 3 kor")));
  EXPECT_TRUE(dialogsB.Shown().empty());

  // Control points in one, systems in the other.
  AddAffinePoints(a.ControlPointTable(), 0);
  ASSERT_TRUE(a.Prepare(Method(kKindAffine)));
  ASSERT_TRUE(b.Prepare(Between("2000/7", "1992")));
  const TransformedPoint fitted = a.Session().TransformPoint(5801000, 6500000);
  ASSERT_TRUE(fitted.ok);
  // 5801000, 6500000 is the source of the second pair, whose target X is 501000.
  EXPECT_NEAR(fitted.x, 501000, 1e-6);
  // b's table was not given a's points.
  EXPECT_TRUE(b.ControlPointTable().RowCount() <= 2);
  ExpectSame(b.Session().TransformPoint(k2000X, k2000Y), builtIn);
}

TEST_F(WorkspaceTest, AFrozenTransformationKeepsItsSetUp) {
  // Freeze gives nullptr until a preparation has succeeded; afterwards it returns a transform
  // owned by the caller.
  EXPECT_EQ(workspace_.Session().Freeze(), nullptr);  // nothing prepared yet
  ASSERT_TRUE(workspace_.Prepare(Between("UTM 34N", "WGS 84")));
  const std::unique_ptr<PointTransform> systems = workspace_.Session().Freeze();
  ASSERT_NE(systems, nullptr);
  AddAffinePoints(workspace_.ControlPointTable(), 0);
  ASSERT_TRUE(workspace_.Prepare(Method(kKindAffine)));
  const std::unique_ptr<PointTransform> fit = workspace_.Session().Freeze();
  ASSERT_NE(fit, nullptr);
  const TransformedPoint fitted = fit->Transform(5801000, 6500000);

  // The screen's set-up changes while the frozen ones work on another thread.
  const TransformedPoint proj = ProjReference(kUtm34, kWgs84, kUtmX, kUtmY);
  // The frozen transform runs on another thread while the workspace prepares again five times;
  // each result must still equal the PROJ reference.
  std::thread background([&] {
    for (int i = 0; i < 200; ++i) ExpectSame(systems->Transform(kUtmX, kUtmY), proj);
  });
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(workspace_.Prepare(Between("2000/7", "1992")));
  background.join();

  EXPECT_TRUE(systems->ResultInDegrees());
  // The frozen transform keeps UTM 34N's extent as its window and WGS 84's as its target area.
  ExpectWindow(systems->Window(), 5000000, 200000, 6100000, 800000);
  ExpectWindow(systems->TargetArea(), 48.9, 14, 55, 24.3);

  // A fresh table with every target shifted by 100: the frozen fit keeps its old result, while the
  // session's new fit moves x by 100.
  workspace_.ControlPointTable() = MakeCalGrd();
  AddAffinePoints(workspace_.ControlPointTable(), 100);
  ASSERT_TRUE(workspace_.Prepare(Method(kKindAffine)));
  ExpectSame(fit->Transform(5801000, 6500000), fitted);
  EXPECT_NEAR(workspace_.Session().TransformPoint(5801000, 6500000).x, fitted.x + 100, 1e-6);
}

TEST(Workspaces, CancellingTheFileListLeavesTheFileAsItWas) {
  // Every dialog is answered Yes.
  ScriptedDialogs dialogs(DialogAnswer::Yes);
  Workspace workspace(dialogs);
  workspace.SystemCatalogue().UseCatalogueFile(CatalogueFile());
  const auto folder = test::MakeScratchFolder("cancel");
  std::string content;
  for (int i = 0; i < 100000; ++i) content += "P" + std::to_string(i) + " 5762899.772 7500000.000\n";
  const auto file = test::WriteFile(folder / "survey.txt", content);
  workspace.FileList() = {FileListEntry{file, FileStatus::NotDone}};
  workspace.Cancellation().Cancel();  // left over from an earlier run: does not count

  std::uint64_t progressCalls = 0;
  const BatchOutcome outcome = workspace.RunFileList(
      Between("2000/7", "1992"), BatchOptions{}, {}, [&](const FileRunProgress& progress) {
        ++progressCalls;
        // The callback cancels once some bytes are done. The run must then report cancelled, leave
        // the file unchanged, leave no other file in the folder, and keep the entry's status
        // NotDone.
        if (progress.bytesDone > 0) workspace.Cancellation().Cancel();  // Ctrl+C, Cancel
      });
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_GT(progressCalls, 0u);
  EXPECT_EQ(test::ReadFile(file), content);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);  // no companion left
  EXPECT_EQ(workspace.FileList()[0].status, FileStatus::NotDone);
}

}  // namespace
}  // namespace velmora
