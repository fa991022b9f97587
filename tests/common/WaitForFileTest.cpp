/*
 * Tests waiting for a file to appear or to get content. CheckAwaitedFile makes a single check.
 * WaitForFile repeats the check until its time limit runs out and may show a WaitDialog.
 * WaitFileWatch holds the state of one wait: each Tick makes one check and updates whether the
 * dialog is off screen, along with its caption and its label. FakeWaitDialog lets a test see how
 * WaitForFile showed its dialog without any real waiting.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/FileHelpers.h"
#include "common/WaitForFile.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::MakeScratchFolder;
using test::ReadFile;
using test::WriteFile;

// Records how it was shown and closes at once with a fixed result.
class FakeWaitDialog : public WaitDialog {
 public:
  explicit FakeWaitDialog(int result) : result_(result) {}
  int ShowModal(WaitFileWatch& watch) override {
    // Reads the watch's texts at the moment the dialog is shown and returns without ever calling
    // Tick.
    ++shown;
    label = watch.Label();
    startedOffScreen = watch.StartsOffScreen();
    return result_;
  }
  int shown = 0;
  std::string label;
  bool startedOffScreen = false;

 private:
  int result_;
};

TEST(WaitForFile, ChecksExistenceOrContent) {
  const auto folder = MakeScratchFolder("wait");
  const auto empty = WriteFile(folder / "empty.tmp", "");
  const auto full = WriteFile(folder / "full.tmp", "x");
  struct Case {
    fs::path path;
    WaitFileMode mode;
    int expected;
  } cases[] = {
      {empty, WaitFileMode::Exists, kWaitFileExists},
      {full, WaitFileMode::HasContent, kWaitFileHasContent},
      {empty, WaitFileMode::HasContent, kWaitGivenUp},
      {folder / "none", WaitFileMode::Exists, kWaitGivenUp},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckAwaitedFile(c.path.string(), c.mode), c.expected) << c.path;
    // In silent mode with a one-second limit, WaitForFile must give the same result as the single
    // check.
    EXPECT_EQ(WaitForFile(c.path.string(), c.mode, "", WaitMode::Silent, 1, ""), c.expected)
        << c.path;
  }
}

TEST(WaitForFile, SilentModeGivesUpWithoutDialog) {
  FakeWaitDialog dialog(kWaitFileExists);
  const auto path = MakeScratchFolder("wait") / "never.tmp";
  // Silent mode never shows the dialog passed to it and gives up once the limit runs out.
  EXPECT_EQ(WaitForFile(path.string(), WaitFileMode::Exists, "info", WaitMode::Silent, 1, "",
                        &dialog),
            kWaitGivenUp);
  EXPECT_EQ(dialog.shown, 0);
}

TEST(WaitForFile, CheckOnceShowsTheDialogAfterOneCheck) {
  FakeWaitDialog dialog(kWaitGivenUp);
  const auto path = MakeScratchFolder("wait") / "never.tmp";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForFile(path.string(), WaitFileMode::HasContent, "Komunikacja z X...",
                        WaitMode::CheckOnce, 30, "", &dialog),
            kWaitGivenUp);
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_EQ(dialog.label, "Komunikacja z X...");
  EXPECT_FALSE(dialog.startedOffScreen);
  // Not the 30 seconds of the time limit (a generous bound: only the order matters).
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // Without a dialog of the program such a wait gives up.
  EXPECT_EQ(WaitForFile(path.string(), WaitFileMode::Exists, "", WaitMode::CheckOnce, 30, ""),
            kWaitGivenUp);
}

TEST(WaitForFile, FileWrittenWhileWaiting) {
  const auto path = MakeScratchFolder("wait") / "late.tmp";
  // The thread writes the file 200 ms into a 10-second wait, so the wait must notice it while
  // polling. WriteTextFile takes the text first and the path second.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    WriteTextFile("done", path.string());
  });
  const int result =
      WaitForFile(path.string(), WaitFileMode::HasContent, "", WaitMode::Silent, 10, "");
  // The thread is joined before the check, so it has finished whatever the result.
  writer.join();
  EXPECT_EQ(result, kWaitFileHasContent);
}

TEST(WaitFileWatch, DialogAfterLoopComesBackOnScreenWhenTheTimeIsUp) {
  const auto path = MakeScratchFolder("watch") / "answer.tmp";
  WaitFileWatch watch(path.string(), WaitFileMode::Exists, "Komunikacja z CAD...",
                      WaitMode::DialogAfterLoop, 3, "");
  // DialogAfterLoop starts off screen with the generic waiting caption.
  EXPECT_TRUE(watch.StartsOffScreen());
  EXPECT_EQ(watch.Caption(), "Oczekiwanie...");
  // Each Tick counts as one second of the limit. With a limit of 3, the first two ticks keep the
  // dialog off screen, and the third brings it on screen as timed out.
  EXPECT_EQ(watch.Tick(), kWaitGivenUp);
  EXPECT_EQ(watch.Tick(), kWaitGivenUp);
  EXPECT_TRUE(watch.OffScreen());
  EXPECT_EQ(watch.Label(), "Komunikacja z CAD...");
  EXPECT_EQ(watch.Tick(), kWaitGivenUp);
  EXPECT_FALSE(watch.OffScreen());
  EXPECT_TRUE(watch.TimedOut());
  // On time-out, the caption changes and the time-out note is appended to the label after a space.
  EXPECT_EQ(watch.Caption(), "Velmora v1.3.8");
  EXPECT_EQ(watch.Label(),
            "Komunikacja z CAD... Limit czasu został przekroczony, możesz przerwać tę operację, "
            "jeśli nie można jej wykonać.");
  WriteFile(path, "");
  EXPECT_EQ(watch.Tick(), kWaitFileExists);
  // "Komunikacja z CAD..." is 20 characters long, so the note starts at index 21. Later ticks do
  // not append it again.
  EXPECT_EQ(watch.Label().find("Limit"), 21u);  // applied once, not again
}

TEST(WaitFileWatch, TimeOutTextReplacesTheLabel) {
  WaitFileWatch withText("/nonexistent", WaitFileMode::HasContent, "info",
                         WaitMode::DialogAfterLoop, 1, "Program X nie odpowiedział.");
  withText.Tick();
  // A non-empty time-out text replaces the label instead of extending it.
  EXPECT_EQ(withText.Label(), "Program X nie odpowiedział.");
  // The dialog of wait mode 0 is on screen from the start and keeps its texts.
  WaitFileWatch checkOnce("/nonexistent", WaitFileMode::HasContent, "", WaitMode::CheckOnce, 1,
                          "t");
  EXPECT_FALSE(checkOnce.OffScreen());
  checkOnce.Tick();
  // An empty info text gives the default label.
  EXPECT_EQ(checkOnce.Label(), "Operacja w toku...");
  EXPECT_EQ(checkOnce.Caption(), "Oczekiwanie...");
}

}  // namespace
}  // namespace velmora
