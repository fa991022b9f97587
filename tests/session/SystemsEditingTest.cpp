// Editing the user's copy of the catalogue: the copy made on opening, saving
// into it, restoring the installed catalogue, and failures that keep files.
#include "session/SystemsEditing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/Messages.h"
#include "common/ProgramPaths.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class SystemsEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path root = test::MakeScratchFolder("editing");
    savedHome_ = std::getenv("XDG_CONFIG_HOME");
    savedDirs_ = std::getenv("XDG_CONFIG_DIRS");
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root / "etc-xdg").c_str(), 1);
    program_ = root / "program";
    SetProgramFilePath((program_ / "velmora").string());
    shipped_ = test::WriteFile(program_ / "proj.txt", "# Systemy\nA 1 2 3 4 0 d\nB 1 2 3 4 2180 d\n");
  }
  void TearDown() override {
    ::setenv("XDG_CONFIG_HOME", savedHome_.c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", savedDirs_.c_str(), 1);
    SetProgramFilePath("");
  }
  fs::path UserFile() const {
    return fs::path(std::getenv("XDG_CONFIG_HOME")) / "Zelmat/Common/Transf/proj.txt";
  }

  std::string savedHome_, savedDirs_;
  fs::path program_, shipped_;
  ScriptedDialogs dialogs_;
};

TEST_F(SystemsEditingTest, EditsTheUsersCopyAndRestoresTheInstalledOne) {
  Catalogue catalogue(&dialogs_);
  SystemsEditing editing(catalogue);
  ASSERT_TRUE(editing.Open());
  EXPECT_EQ(editing.FilePath(), UserFile().string());
  ASSERT_EQ(editing.List().Count(), 2);
  EXPECT_EQ(editing.List().Entry(1).text, "B (EPSG:2180)");

  editing.List().Select(1);
  editing.List().MoveUp();
  editing.List().SetChecked(1, false);
  ASSERT_TRUE(editing.Save());
  EXPECT_EQ(test::ReadFile(UserFile()), "# Systemy\nB 1 2 3 4 2180 d\n#A 1 2 3 4 0 d\n");
  EXPECT_EQ(catalogue.ListSystemNames(), std::vector<std::string>{"B"});
  EXPECT_EQ(test::ReadFile(shipped_), "# Systemy\nA 1 2 3 4 0 d\nB 1 2 3 4 2180 d\n");

  // Opened again the copy is kept; restoring brings back the installed file.
  SystemsEditing again(catalogue);
  ASSERT_TRUE(again.Open());
  EXPECT_EQ(again.List().Entry(0).text, "B (EPSG:2180)");
  EXPECT_FALSE(again.ChangedOnDisk());
  test::WriteFile(UserFile(), "Edytor 1 2 3 4 0 d\n");  // meanwhile, in a text editor
  EXPECT_TRUE(again.ChangedOnDisk());
  ASSERT_TRUE(again.RestoreDefaults());
  EXPECT_FALSE(again.ChangedOnDisk());
  EXPECT_EQ(again.List().Entry(0).text, "A");
  EXPECT_EQ(test::ReadFile(UserFile()), test::ReadFile(shipped_));
  EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(SystemsEditingTest, FailuresLeaveTheFilesAndSayWhichFile) {
  Catalogue catalogue(&dialogs_);
  SystemsEditing editing(catalogue);
  ASSERT_TRUE(editing.Open());
  editing.List().SetChecked(0, false);
  // Nothing can be written beside the user's copy: folders are in the way of
  // the new content and of the restored copy.
  const fs::path folder = UserFile().parent_path();
  test::WriteFile(folder / ("proj.txt.~" + std::to_string(::getpid())) / "x", "");
  test::WriteFile(folder / "proj.txt.new" / "x", "");
  const StepResult saved = editing.Save();
  EXPECT_FALSE(saved);
  ASSERT_EQ(saved.messages.size(), 1u);
  EXPECT_EQ(saved.messages[0].text,
            "Nie można zapisać pliku definicji układów współrzędnych: " + UserFile().string());
  const StepResult restored = editing.RestoreDefaults();
  EXPECT_FALSE(restored);
  ASSERT_EQ(restored.messages.size(), 1u);
  EXPECT_EQ(restored.messages[0].key, "ProjectionsMsg5");
  EXPECT_EQ(test::ReadFile(UserFile()), test::ReadFile(shipped_));
  EXPECT_EQ(editing.List().ProjList()[1], "#A 1 2 3 4 0 d");  // the edits stay

  // A catalogue that cannot be read, and none at all (the catalogue shows that).
  fs::remove(UserFile());
  fs::create_directory(UserFile());
  const StepResult opened = SystemsEditing(catalogue).Open();
  EXPECT_FALSE(opened);
  ASSERT_EQ(opened.messages.size(), 1u);
  EXPECT_EQ(opened.messages[0].key, "ProjectionsMsg3");

  fs::remove(shipped_);
  fs::remove_all(folder);
  Catalogue none(&dialogs_);
  const StepResult missing = SystemsEditing(none).Open();
  EXPECT_FALSE(missing);
  EXPECT_TRUE(missing.messages.empty());
  EXPECT_EQ(dialogs_.TextsWithIcon(MessageIcon::Error),
            std::vector<std::string>{TranslateMessage("ProjectionsMsg2")});
}

}  // namespace
}  // namespace velmora
