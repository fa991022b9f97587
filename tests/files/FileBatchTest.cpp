/*
 * Tests the run that transforms a list of files in place, and the companion-file replacement
 * beneath it. FakeSetup stands in for the batch transformation, and its ShiftTransform moves X by
 * +100 and Y by -200, so every expected text can be checked by hand. BatchRun bundles the entries,
 * scripted dialog answers, options and a log of status callbacks, and can start the same list more
 * than once. The tests cover refusal and confirmation, backups, repeated runs, points left
 * unchanged, the closing report, cancellation, failures part way through a file, and folder and
 * file permissions. The permission tests run under an unprivileged user when the tests run as
 * root.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FakeTransforms.h"
#include "support/ScriptedDialogs.h"
#include "files/FileBatch.h"
#include "files/FileReplacement.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ShiftTransform;

// Prepare counts its calls and returns prepareSucceeds. Setting that to false lets a test check
// that the run stops before it asks anything.
class FakeSetup : public BatchTransformation {
 public:
  bool Prepare() override {
    ++prepared;
    return prepareSucceeds;
  }
  // The confirmation dialog shows this text followed by "\rKontynuować?", as the cancelled case
  // below expects.
  std::string Summary() const override { return "2000/7 -> 1992"; }
  PointTransform& Points() override { return shift; }

  bool prepareSucceeds = true;
  int prepared = 0;
  ShiftTransform shift;
};

const std::string kText = "1 5763474.73 7500124.15 101.5\r\n2 5763480.00 7500130.00\r\n";
const std::string kTextOnce = "1 5763574.73 7499924.15 101.5\r\n2 5763580.00 7499930.00\r\n";
const std::string kTextTwice = "1 5763674.73 7499724.15 101.5\r\n2 5763680.00 7499730.00\r\n";
// The value under group code 20 (5763000) takes the X shift and becomes 5763100, and the value
// under code 10 (7500000) takes the Y shift and becomes 7499800. Both are written back with six
// decimals.
const std::string kDxf = "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOINT\r\n10\r\n7500000\r\n20\r\n5763000\r\n0\r\nENDSEC\r\n";
const std::string kDxfOnce =
    "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOINT\r\n10\r\n7499800.000000\r\n20\r\n5763100.000000\r\n0\r\nENDSEC\r\n";

struct BatchRun {
  std::vector<FileListEntry> entries;
  ScriptedDialogs dialogs;
  FakeSetup setup;
  BatchOptions options;
  // Every (entry index, status) pair passed to the callback, in the order it arrived. The tests
  // compare it with the expected Transforming/Done sequence.
  std::vector<std::pair<std::size_t, FileStatus>> statuses;

  explicit BatchRun(std::vector<fs::path> paths) {
    for (auto& p : paths) entries.push_back({std::move(p)});
  }
  // Entries keep the status a run gave them, so a second Start sees files already done.
  // SecondRunAsksFirstAndBacksUpTheTransformedFile and the target-area part of
  // ReportsPointsLeftUntransformedPerFile rely on this.
  BatchOutcome Start() {
    return RunFileBatch(entries, setup, dialogs, options,
                        [this](std::size_t i, FileStatus s) { statuses.emplace_back(i, s); });
  }
};

TEST(FileBatch, StopsBeforeAnyFileWhenNothingIsToBeDone) {
  BatchRun empty({});
  // Even with Yes as the default answer, an empty list only gets an information message, and
  // nothing runs.
  empty.dialogs.SetDefaultAnswer(DialogAnswer::Yes);
  EXPECT_FALSE(empty.Start().ran);
  ASSERT_EQ(empty.dialogs.Shown().size(), 1u);
  EXPECT_EQ(empty.dialogs.Shown()[0].icon, MessageIcon::Information);
  EXPECT_EQ(empty.dialogs.Shown()[0].text, kEmptyListMessage);

  const auto folder = test::MakeScratchFolder("batch-stop");
  const auto file = test::WriteFile(folder / "a.txt", kText);
  BatchRun unprepared({file});
  unprepared.setup.prepareSucceeds = false;
  EXPECT_FALSE(unprepared.Start().ran);
  // No dialog at all: Prepare is tried before the confirmation is shown, and its failure ends the
  // run silently.
  EXPECT_TRUE(unprepared.dialogs.Shown().empty());

  BatchRun cancelled({file});
  cancelled.dialogs.QueueAnswer(DialogAnswer::Cancel);
  EXPECT_FALSE(cancelled.Start().ran);
  ASSERT_EQ(cancelled.dialogs.Shown().size(), 1u);
  EXPECT_EQ(cancelled.dialogs.Shown()[0].text, "2000/7 -> 1992\rKontynuować?");
  EXPECT_TRUE(cancelled.statuses.empty());
  // A Cancel on the confirmation leaves every status as NotDone, sends no status callback and
  // leaves the file's bytes unchanged.
  EXPECT_EQ(cancelled.entries[0].status, FileStatus::NotDone);
  EXPECT_EQ(test::ReadFile(file), kText);
}

TEST(FileBatch, TransformsEveryEntryInPlace) {
  const auto folder = test::MakeScratchFolder("batch-run");
  const auto text = test::WriteFile(folder / "a.txt", kText);
  const auto dxf = test::WriteFile(folder / "b.dxf", kDxf);
  ::chmod(text.c_str(), 0640);
  // The same path twice is two entries. Each one is transformed, so the text file ends up shifted
  // twice (kTextTwice).
  BatchRun run({text, dxf, text});  // listed twice: transformed twice
  run.dialogs.QueueAnswer(DialogAnswer::Yes);
  const BatchOutcome outcome = run.Start();
  EXPECT_TRUE(outcome.ran);
  EXPECT_FALSE(outcome.failed);
  EXPECT_EQ(outcome.filesDone, 3u);
  EXPECT_EQ(test::ReadFile(text), kTextTwice);
  EXPECT_EQ(test::ReadFile(dxf), kDxfOnce);
  // After a successful replacement no companion file is left next to either file.
  EXPECT_FALSE(fs::exists(CompanionPath(text)));
  EXPECT_FALSE(fs::exists(CompanionPath(dxf)));
  EXPECT_EQ(fs::status(text).permissions(), fs::perms(0640));
  // Each entry reports Transforming and then Done, one entry after another, in list order.
  const std::vector<std::pair<std::size_t, FileStatus>> expected = {
      {0, FileStatus::Transforming}, {0, FileStatus::Done}, {1, FileStatus::Transforming},
      {1, FileStatus::Done},         {2, FileStatus::Transforming}, {2, FileStatus::Done}};
  EXPECT_EQ(run.statuses, expected);
  EXPECT_EQ(run.dialogs.Shown().size(), 1u);  // only the confirmation
  EXPECT_STREQ(FileStatusText(run.entries[0].status), "Gotowe");
}

// A file whose backup was asked for is never replaced without it, and a failed
// copy leaves the backup of an earlier run as it was.
TEST(FileBatch, FailedBackupStopsTheRunWithTheFileUntouched) {
  // In the first case an old backup exists and a folder blocks the ".part" name the copy is
  // written under. In the second case a folder sits at the backup name itself, so the finished
  // copy cannot be moved into place.
  const struct { const char* name; bool partialIsFolder; } cases[] = {
      {"the copy fails", true}, {"the copy cannot take the backup's place", false}};
  for (const auto& c : cases) {
    const auto folder = test::MakeScratchFolder("batch-backup");
    const auto text = test::WriteFile(folder / "a.txt", kText);
    const auto second = test::WriteFile(folder / "b.txt", kText);
    const fs::path backup = folder / "a.txt.bak";
    if (c.partialIsFolder) {
      test::WriteFile(backup, "old backup");
      fs::create_directories(folder / "a.txt.bak.part");
    } else {
      fs::create_directories(backup);
    }
    // The second file shows that a failed backup stops the whole run, not just the file it belongs
    // to.
    BatchRun run({text, second});
    run.options.makeBackups = true;
    run.dialogs.SetDefaultAnswer(DialogAnswer::Yes);
    const BatchOutcome outcome = run.Start();
    EXPECT_TRUE(outcome.failed) << c.name;
    EXPECT_EQ(outcome.filesDone, 0u) << c.name;
    EXPECT_NE(outcome.error.find("Nie udało się utworzyć kopii zapasowej"), std::string::npos) << outcome.error;
    EXPECT_EQ(test::ReadFile(text), kText) << c.name;
    EXPECT_EQ(test::ReadFile(second), kText) << c.name;
    // When the copy fails, the earlier backup keeps its text. When the move fails, the partial
    // copy is removed.
    if (c.partialIsFolder) {
      EXPECT_EQ(test::ReadFile(backup), "old backup");
    } else {
      EXPECT_FALSE(fs::exists(folder / "a.txt.bak.part"));
    }
    ASSERT_FALSE(run.dialogs.Shown().empty());
    EXPECT_EQ(run.dialogs.Shown().back().icon, MessageIcon::Error);
  }
}

TEST(FileBatch, SecondRunAsksFirstAndBacksUpTheTransformedFile) {
  const auto folder = test::MakeScratchFolder("batch-again");
  const auto text = test::WriteFile(folder / "a.txt", kText);
  BatchRun run({text});
  run.options.makeBackups = true;
  run.dialogs.SetDefaultAnswer(DialogAnswer::Yes);
  ASSERT_TRUE(run.Start().ran);
  // The first run backs up the untouched file.
  EXPECT_EQ(test::ReadFile(folder / "a.txt.bak"), kText);

  ASSERT_TRUE(run.Start().ran);
  // The second run backs up the file as it stood before that run, i.e. already shifted once.
  EXPECT_EQ(test::ReadFile(folder / "a.txt.bak"), kTextOnce);
  EXPECT_EQ(test::ReadFile(text), kTextTwice);
  const auto& shown = run.dialogs.Shown();
  // Three dialogs: the first run's confirmation, then on the second run the warning about entries
  // already done, then that run's confirmation.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].text, kListHasDoneFilesQuestion);
  EXPECT_EQ(shown[1].icon, MessageIcon::Warning);

  run.dialogs.Clear();
  // After Clear, the single queued Cancel answers the done-files question, so the run stops and
  // the file stays shifted twice.
  run.dialogs.QueueAnswer(DialogAnswer::Cancel);
  EXPECT_FALSE(run.Start().ran);
  EXPECT_EQ(test::ReadFile(text), kTextTwice);
}

TEST(FileBatch, ReportsPointsLeftUntransformedPerFile) {
  const auto folder = test::MakeScratchFolder("batch-left");
  const auto a = test::WriteFile(folder / "a.txt", kText);
  const auto b = test::WriteFile(folder / "b.txt", "9 5763474.73 7500124.15\n");
  BatchRun run({a, b});
  // Only a's second point has X > 5763475 (5763480.00). That point is left as written, while a's
  // first point and b's only point (X 5763474.73) are shifted.
  run.setup.shift.failWhen = [](double x, double) { return x > 5763475; };
  run.dialogs.QueueAnswer(DialogAnswer::Yes);
  const BatchOutcome outcome = run.Start();
  EXPECT_EQ(outcome.filesDone, 2u);
  EXPECT_EQ(test::ReadFile(a), "1 5763574.73 7499924.15 101.5\r\n2 5763480.00 7500130.00\r\n");
  const auto warnings = run.dialogs.TextsWithIcon(MessageIcon::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  // Only file a is named, because b left nothing. Its line is the heading, "\r", the path and the
  // count 1.
  EXPECT_EQ(warnings[0], std::string(kPointsLeftHeading) + "\r" + a.string() + ": 1");

  // Results outside the target area are named as such.
  run.dialogs.Clear();
  test::WriteFile(a, kText);
  test::WriteFile(b, "9 5763474.73 7500124.15\n");
  run.setup.shift.failWhen = nullptr;
  // a's first result, X 5763574.73, stays within the area bound 5763578. Its second result, X
  // 5763580, exceeds it, so that pair is counted outside the area and left as written.
  run.setup.shift.targetArea = {5763500, 7499000, 5763578, 7500000};  // a's second pair comes out north of it
  run.dialogs.QueueAnswer(DialogAnswer::Yes);
  // Two Yes answers: the entries are Done from the first run, so the done-files question comes
  // before the confirmation.
  run.dialogs.QueueAnswer(DialogAnswer::Yes);
  EXPECT_EQ(run.Start().filesDone, 2u);
  const auto areaWarnings = run.dialogs.TextsWithIcon(MessageIcon::Warning);
  ASSERT_EQ(areaWarnings.size(), 2u);  // the list holds done files: asked first
  EXPECT_EQ(areaWarnings[1], std::string(kPointsLeftHeading) + "\r" + a.string() + ": 1 (1 " + kOutsideAreaReason + ")");
  EXPECT_EQ(test::ReadFile(a), "1 5763574.73 7499924.15 101.5\r\n2 5763480.00 7500130.00\r\n");
}

TEST(FileBatch, PointsLeftLineSaysWhy) {
  // The tally fields are name, points transformed, points left, left outside the area, and then
  // one more count. Zero points left gives an empty line. A reason appears only when its count is
  // non-zero. In the 7/3/2 case the reasons add up to 5, so 2 of the 7 points have no named
  // reason.
  const std::vector<std::pair<BatchFileTally, std::string>> cases = {
      {{"a.txt", 5, 0, 0, 0}, ""},
      {{"a.txt", 5, 2, 0, 0}, "a.txt: 2"},
      {{"a.txt", 5, 3, 3, 0}, "a.txt: 3 (3 poza obszarem układu)"},
      {{"a.txt", 5, 7, 3, 2}, "a.txt: 7 (3 poza obszarem układu, 2 ponad 20 par współrzędnych w wierszu)"},
      {{"a.txt", 0, 30, 0, 30}, "a.txt: 30 (30 ponad 20 par współrzędnych w wierszu)"},
  };
  for (const auto& [tally, expected] : cases) EXPECT_EQ(PointsLeftLine(tally), expected);
}

// The window's closing message: every file that left points, the others up
// to the limit, the rest counted, and the totals.
TEST(FileBatch, FileTallyReportNamesFilesThatLeftPointsAndCountsTheRest) {
  // An empty list gives empty text. One file gives the heading, "\r", and its transformed count.
  EXPECT_EQ(FileTallyReport({}), "");
  EXPECT_EQ(FileTallyReport({{"a.txt", 4, 0, 0, 0}}),
            std::string(kBatchDoneHeading) + "\ra.txt: punkty przetransformowane: 4");

  std::vector<BatchFileTally> files;
  // The totals line below reads 250 points for 10 each, so this list holds 25 files and
  // kReportedFilesMax is 20 here.
  for (std::size_t i = 0; i < kReportedFilesMax + 5; ++i) files.push_back({"f" + std::to_string(i), 10, 0, 0, 0});
  files[kReportedFilesMax + 2].pointsLeft = 3;
  files[kReportedFilesMax + 2].pointsOutsideArea = 3;
  files[kReportedFilesMax + 4].pointsLeft = 1;
  // "\n" replaces the default "\r" separator so the text can be split into lines.
  const std::string text = FileTallyReport(files, "\n");
  std::vector<std::string> lines;
  // Splits at each '\n'. The last piece runs to the end of the text, so a text without a final
  // separator still yields its totals line.
  for (std::size_t at = 0, next; at <= text.size(); at = next + 1) {
    next = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, next - at));
  }
  // The two files that left points take two of the kReportedFilesMax named slots. Files without
  // points left fill the rest in list order: f0 to f(max-3), which is max-2 files. The 5 files not
  // named are only counted.
  ASSERT_EQ(lines.size(), 1 + kReportedFilesMax + 2u);  // heading, named files, the rest, totals
  EXPECT_EQ(lines[1], "f0: punkty przetransformowane: 10");
  // The files without points left while there is room, then the two that left points.
  EXPECT_EQ(lines[kReportedFilesMax - 2], "f" + std::to_string(kReportedFilesMax - 3) + ": punkty przetransformowane: 10");
  EXPECT_EQ(lines[kReportedFilesMax - 1],
            "f" + std::to_string(kReportedFilesMax + 2) +
                ": punkty przetransformowane: 10, pozostawione bez zmian: 3 (3 poza obszarem układu)");
  EXPECT_EQ(lines[kReportedFilesMax], "f" + std::to_string(kReportedFilesMax + 4) +
                                              ": punkty przetransformowane: 10, pozostawione bez zmian: 1");
  EXPECT_EQ(lines[kReportedFilesMax + 1], std::string(kMoreFilesLabel) + " 5");
  // Totals cover every file, named or not: 25 × 10 transformed, 3 + 1 left, 3 of them outside the
  // area.
  EXPECT_EQ(lines.back(), "Razem: punkty przetransformowane: 250, pozostawione bez zmian: 4 (3 poza obszarem układu)");
}

// Cancelled inside a file: the file is left byte for byte as it was, no
// companion stays, the files before it stay done and those after it untouched.
TEST(FileBatch, CancelledInsideAFileLeavesItAsItWas) {
  const auto folder = test::MakeScratchFolder("batch-cancel");
  std::string big;
  while (big.size() < 1024 * 1024) big += kText;
  const auto a = test::WriteFile(folder / "a.txt", kText);
  const auto b = test::WriteFile(folder / "b.txt", big);
  const auto c = test::WriteFile(folder / "c.txt", kText);
  // A stale companion of b already exists. The run has to leave it alone and write under the next
  // free name, CompanionPath(b, 1).
  test::WriteFile(CompanionPath(b), "leftover");
  BatchRun run({a, b, c});
  run.dialogs.QueueAnswer(DialogAnswer::Yes);
  CancellationToken cancel;
  std::uint64_t lastReport = 0;
  FileRunControl control;
  control.cancel = &cancel;
  // The report whose total equals b's size belongs to b. Cancelling past half way stops the run
  // inside that file.
  control.onProgress = [&](const FileRunProgress& p) {
    lastReport = p.bytesDone;
    if (p.bytesTotal == big.size() && p.bytesDone > big.size() / 2) cancel.Cancel();
  };
  // No status callback is given here: this test checks statuses on the entries themselves.
  const BatchOutcome outcome = RunFileBatch(run.entries, run.setup, run.dialogs, run.options, {}, control);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_FALSE(outcome.failed);
  EXPECT_EQ(outcome.filesDone, 1u);
  // The last report falls between half and all of b, which shows the run stopped inside b rather
  // than after it.
  EXPECT_GT(lastReport, big.size() / 2);
  EXPECT_LT(lastReport, big.size());
  EXPECT_EQ(test::ReadFile(a), kTextOnce);
  EXPECT_EQ(test::ReadFile(b), big);
  EXPECT_EQ(test::ReadFile(c), kText);
  EXPECT_EQ(test::ReadFile(CompanionPath(b)), "leftover");
  // The companion the cancelled run was writing is removed, while the older "leftover" file is
  // kept.
  EXPECT_FALSE(fs::exists(CompanionPath(b, 1)));
  // A file cancelled part way goes back to NotDone. A failed file, by contrast, stays Transforming
  // (see ExpectStoppedAt).
  EXPECT_EQ(run.entries[1].status, FileStatus::NotDone);
  EXPECT_EQ(run.entries[2].status, FileStatus::NotDone);
  const auto warnings = run.dialogs.TextsWithIcon(MessageIcon::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], kBatchCancelledMessage);

  // Cancelled before the run reaches a file: nothing is touched.
  BatchRun again({c});
  again.dialogs.QueueAnswer(DialogAnswer::Yes);
  const BatchOutcome stopped = RunFileBatch(again.entries, again.setup, again.dialogs, again.options, {}, control);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(test::ReadFile(c), kText);
}

TEST(FileReplacement, WritesIntoAnotherFileThroughItsCompanion) {
  const auto folder = test::MakeScratchFolder("into");
  // An upper-case .DXF extension is still handled as DXF, as the output matching kDxfOnce shows.
  const auto dxf = test::WriteFile(folder / "a.DXF", kDxf);
  const auto target = test::WriteFile(folder / "out.txt", "old");
  ShiftTransform shift;
  const FileTransformResult result = TransformFileInto(dxf, target, shift);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(test::ReadFile(target), kDxfOnce);
  EXPECT_EQ(test::ReadFile(dxf), kDxf);
  EXPECT_FALSE(fs::exists(CompanionPath(target)));
  // "/dev/full" is not a folder, so no file can be created under it, and the call reports failure.
  EXPECT_FALSE(TransformFileInto(dxf, "/dev/full/x", shift).ok);
}

// A file already under the companion's name (a companion left by a killed
// run, the user's own file, the source itself, a hard link to the listed file)
// is never written into and never blocks the file: the next free name is taken.
TEST(FileReplacement, FileUnderTheCompanionsNameIsKeptAndDoesNotBlock) {
  const auto folder = test::MakeScratchFolder("companion-taken");
  const auto target = test::WriteFile(folder / "a.txt", "old");
  // The source itself sits under the target's companion name. Writing there would destroy the
  // input, so another name has to be chosen.
  const auto source = test::WriteFile(CompanionPath(target), kText);
  ShiftTransform shift;
  const FileTransformResult into = TransformFileInto(source, target, shift);
  ASSERT_TRUE(into.ok) << into.error;
  EXPECT_EQ(test::ReadFile(source), kText);
  EXPECT_EQ(test::ReadFile(target), kTextOnce);

  const auto listed = test::WriteFile(folder / "b.txt", kText);
  // The companion name is a hard link to the listed file. Writing into it would change the listed
  // file's data mid-run, so the test expects the link to still hold the original text.
  fs::create_hard_link(listed, CompanionPath(listed));
  ASSERT_TRUE(TransformFileInPlace(listed, shift).ok);
  EXPECT_EQ(test::ReadFile(listed), kTextOnce);
  EXPECT_EQ(test::ReadFile(CompanionPath(listed)), kText);

  const auto mine = test::WriteFile(folder / "c.txt", kText);
  // Three companion names are taken: a stale file, the user's file, and a symlink to c itself. The
  // run must use CompanionPath(mine, 3), which is gone again once c is replaced.
  test::WriteFile(CompanionPath(mine), "leftover");
  test::WriteFile(CompanionPath(mine, 1), "mine");
  fs::create_symlink(mine, CompanionPath(mine, 2));
  ASSERT_TRUE(TransformFileInPlace(mine, shift).ok);
  EXPECT_EQ(test::ReadFile(mine), kTextOnce);
  EXPECT_EQ(test::ReadFile(CompanionPath(mine)), "leftover");
  EXPECT_EQ(test::ReadFile(CompanionPath(mine, 1)), "mine");
  EXPECT_TRUE(fs::is_symlink(CompanionPath(mine, 2)));
  EXPECT_FALSE(fs::exists(CompanionPath(mine, 3)));
  // Eight entries: a.txt and its companion-named source, b.txt and its hard link, and c.txt with
  // its three companion-named files. Nothing extra is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 8);
}

TEST(FileReplacement, ListedLinkStaysALink) {
  const auto folder = test::MakeScratchFolder("link");
  const auto real = test::WriteFile(folder / "data" / "real.txt", kText);
  fs::create_symlink(real, folder / "link.txt");
  ShiftTransform shift;
  // The path given is the link. The link must survive, the data of the file it points to must be
  // replaced, and no companion may remain next to that file.
  const FileTransformResult result = TransformFileInPlace(folder / "link.txt", shift);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
  EXPECT_EQ(test::ReadFile(real), kTextOnce);
  EXPECT_FALSE(fs::exists(CompanionPath(real)));
}

// A failed file keeps its content, its companion is removed, the error is shown
// and the entries after it are not touched.
void ExpectStoppedAt(BatchRun& run, std::size_t failed, const std::string& errorPart) {
  for (std::size_t i = 0; i < run.entries.size(); ++i) {
    // Entries before the failed one are Done. The failed one stays Transforming. Those after it
    // are NotDone because the run never reached them.
    const FileStatus expected = i < failed ? FileStatus::Done : i == failed ? FileStatus::Transforming : FileStatus::NotDone;
    EXPECT_EQ(run.entries[i].status, expected) << i;
  }
  const auto errors = run.dialogs.TextsWithIcon(MessageIcon::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(errorPart), std::string::npos) << errors[0];
  // The half-written companion of the failed file has been removed.
  EXPECT_FALSE(fs::exists(CompanionPath(run.entries[failed].path)));
}

TEST(FileBatch, FileThatDisappearsStopsTheRun) {
  const auto folder = test::MakeScratchFolder("batch-gone");
  const auto a = test::WriteFile(folder / "a.txt", kText);
  const auto c = test::WriteFile(folder / "c.txt", kText);
  BatchRun run({a, folder / "gone.txt", c});
  run.dialogs.QueueAnswer(DialogAnswer::Yes);
  const BatchOutcome outcome = run.Start();
  EXPECT_TRUE(outcome.failed);
  // The error names the missing file and gives the reason the run stopped.
  ExpectStoppedAt(run, 1, "gone.txt: nie ma takiego pliku ani katalogu");
  EXPECT_EQ(test::ReadFile(a), kTextOnce);
  EXPECT_EQ(test::ReadFile(c), kText);
}

TEST(FileBatch, WriteFailingMidFileKeepsTheOriginal) {
  const auto folder = test::MakeScratchFolder("batch-full");
  std::string big;
  while (big.size() < 512 * 1024) big += kText;
  const auto a = test::WriteFile(folder / "a.txt", big);
  const auto b = test::WriteFile(folder / "b.txt", kText);
  BatchRun run({a, b});
  run.dialogs.QueueAnswer(DialogAnswer::Yes);
  // The device fills up after 100 kB: writes beyond fail as on a full disk.
  constexpr rlim_t kRoom = 100 * 1024;
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = kRoom;
  ::setrlimit(RLIMIT_FSIZE, &limited);
  const BatchOutcome outcome = run.Start();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(outcome.failed);
  // The error names a.txt_new.txt, the file being written, and a.txt keeps all of its original
  // bytes.
  ExpectStoppedAt(run, 0, "a.txt_new.txt");
  EXPECT_EQ(test::ReadFile(a), big);
  EXPECT_EQ(test::ReadFile(b), kText);
}

// Runs `check` as an unprivileged user when the tests run as root (for whom
// folder permissions do not apply); true when it passed.
bool RunWithoutPrivileges(const fs::path& folder, const std::function<bool()>& check) {
  // Root ignores folder permissions, so the check only means something when it runs under another
  // user.
  if (::geteuid() != 0) return check();
  constexpr uid_t kNobody = 65534;
  // Let the unprivileged user reach the folder.
  for (fs::path p = folder; p != test::SandboxRoot().parent_path() && p.has_parent_path(); p = p.parent_path()) {
    fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
  }
  const pid_t child = ::fork();
  if (child == 0) {
    // Supplementary groups and the gid are dropped before the uid, because once setuid has
    // succeeded the process may no longer change its groups.
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    ::_exit(dropped && check() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileBatch, ReadOnlyFolderStopsTheRunAndKeepsTheFile) {
  const auto folder = test::MakeScratchFolder("batch-readonly");
  const auto a = test::WriteFile(folder / "a.txt", kText);
  // Mode 0666 lets anyone write the file, so only the 0555 folder can refuse creating the
  // companion.
  fs::permissions(a, fs::perms(0666));  // only the folder refuses
  fs::permissions(folder, fs::perms(0555));
  const bool passed = RunWithoutPrivileges(folder, [&] {
    BatchRun run({a});
    run.dialogs.QueueAnswer(DialogAnswer::Yes);
    const BatchOutcome outcome = run.Start();
    const auto errors = run.dialogs.TextsWithIcon(MessageIcon::Error);
    return outcome.failed && errors.size() == 1 && errors[0].find("a.txt_new.txt") != std::string::npos &&
           run.entries[0].status == FileStatus::Transforming && test::ReadFile(a) == kText &&
           !fs::exists(CompanionPath(a));
  });
  // The folder's mode is restored before any EXPECT, whatever the check returned.
  fs::permissions(folder, fs::perms(0755));
  EXPECT_TRUE(passed);
  EXPECT_EQ(test::ReadFile(a), kText);
}

// A file the user may not write is not replaced, although its folder would
// allow the rename.
TEST(FileReplacement, RefusesAReadOnlyFileInAWritableFolder) {
  const auto folder = test::MakeScratchFolder("read-only-file");
  const auto file = test::WriteFile(folder / "a.txt", kText);
  // Mode 0444 with a 0777 folder: the folder would allow the rename, so any refusal has to come
  // from the file's own mode.
  fs::permissions(file, fs::perms(0444));
  fs::permissions(folder, fs::perms(0777));
  const bool passed = RunWithoutPrivileges(folder, [&] {
    ShiftTransform shift;
    const FileTransformResult result = TransformFileInPlace(file, shift);
    return !result.ok && result.error.find("zastąpić") != std::string::npos &&
           test::ReadFile(file) == kText && !fs::exists(CompanionPath(file));
  });
  fs::permissions(folder, fs::perms(0755));
  EXPECT_TRUE(passed);
  EXPECT_EQ(test::ReadFile(file), kText);
}

}  // namespace
}  // namespace velmora
