/*
 * Tests the settings file, the log, temporary-file bookkeeping and program start and end, all of
 * which share one INI file found through the program path. SettingsFilePath prefers an INI beside
 * the program and otherwise uses the Zelmat folder under the local application data folder.
 * Setting reads and writes, the log path and the temp file lists all go through that path. SetUp
 * gives each test its own program path and resets the temp file counter. TearDown stops the log
 * and clears the path, so no state carries over into the next test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/IniFile.h"
#include "common/Log.h"
#include "common/ProgramLifecycle.h"
#include "common/ProgramPaths.h"
#include "common/Settings.h"
#include "common/SpecialFolders.h"
#include "common/TempFiles.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::MakeScratchFolder;
using test::ReadFile;
using test::WriteFile;

// Each test runs as a program of its own name in a folder of its own, so its
// settings file under $XDG_CONFIG_HOME/Zelmat is its own too.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    programFolder_ = MakeScratchFolder("program");
    // The test name makes the program name, and so the settings file name, different for each
    // test.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    program_ = programFolder_ / ("velmora-" + name);
    SetProgramFilePath(program_.string());
    // Temp file keys count from 1 again in each test.
    ResetTempFileCounter();
  }
  void TearDown() override {
    // StopLog comes first, while the path still points at this test's files.
    StopLog();
    SetProgramFilePath("");
  }
  fs::path ZelmatFolder() const {
    return fs::path(GetSpecialFolder(SpecialFolder::LocalApplicationData)) / "Zelmat";
  }
  fs::path programFolder_;
  fs::path program_;
};

TEST_F(SettingsTest, FirstRunUsesZelmatFolderAndCreatesTheFileOnlyOnWrite) {
  const std::string path = SettingsFilePath();
  EXPECT_EQ(path, (ZelmatFolder() / (program_.filename().string() + ".ini")).string());
  // Asking for the path creates the Zelmat folder but not the file.
  EXPECT_TRUE(fs::is_directory(ZelmatFolder()));
  EXPECT_FALSE(fs::exists(path));
  // Reads from a missing file give the defaults and do not create the file.
  EXPECT_FALSE(ReadSettingBool("setup", "StayOnTop", false));
  EXPECT_EQ(ReadSettingInt("PageSize", "Page1Height", 329), 329);
  EXPECT_FALSE(fs::exists(path));
  ASSERT_TRUE(WriteSettingBool("setup", "StayOnTop", true));
  EXPECT_TRUE(ReadSettingBool("setup", "StayOnTop", false));
  // A bool is written as 1, and the file uses plain "\n" line ends.
  EXPECT_EQ(ReadFile(path), "[setup]\nStayOnTop=1\n");
}

TEST_F(SettingsTest, FileBesideTheProgramWins) {
  const auto beside = WriteFile(programFolder_ / (program_.filename().string() + ".ini"),
                                "[setup]\r\nSaveCopy=1\r\n");
  // An INI named after the program in the program folder is taken instead of the Zelmat one, and
  // CRLF line ends in it are read.
  EXPECT_EQ(SettingsFilePath(), beside.string());
  EXPECT_TRUE(ReadSettingBool("setup", "SaveCopy", false));
  ASSERT_TRUE(WriteSettingInt("PageSize", "Page0Height", 300));
  EXPECT_EQ(ReadSettingInt("PageSize", "Page0Height", 249), 300);
  // Writing does not create a copy in the Zelmat folder.
  EXPECT_FALSE(fs::exists(ZelmatFolder() / beside.filename()));
}

TEST_F(SettingsTest, ExtensionOfTheProgramIsReplaced) {
  // "tool.bin" looks for "tool.ini", not "tool.bin.ini".
  SetProgramFilePath((programFolder_ / "tool.bin").string());
  WriteFile(programFolder_ / "tool.ini", "");
  EXPECT_EQ(SettingsFilePath(), (programFolder_ / "tool.ini").string());
}

TEST_F(SettingsTest, EmptySectionMeansOther) {
  ASSERT_TRUE(WriteSettingString("", "free", "text"));
  ASSERT_TRUE(WriteSettingInt("", "n", 5));
  // An empty section name is stored as "Other", for writes and reads alike.
  EXPECT_EQ(ReadSettingString("Other", "free", ""), "text");
  EXPECT_EQ(ReadSettingInt("", "n", 0), 5);
  // Keys keep the order in which they were written.
  EXPECT_EQ(IniFile(SettingsFilePath()).Keys("Other"), (std::vector<std::string>{"free", "n"}));
}

TEST_F(SettingsTest, RefusedWriteReportsUnableToWrite) {
  // A folder standing where the settings file should be cannot be written,
  // whoever runs the test.
  const std::string path = SettingsFilePath();
  // create_directories makes a folder at the exact path of the settings file.
  fs::create_directories(path);
  const SettingWriteResult result = WriteSettingBool("setup", "StayOnTop", true);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(static_cast<bool>(result));
  // The message names the full path that could not be written.
  EXPECT_EQ(result.message, "Unable to write to " + path);
  EXPECT_FALSE(ReadSettingBool("setup", "StayOnTop", false));
  EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(SettingsTest, LogWritesHeaderOnceThenStartEntries) {
  StartLog("Velmora");
  // With no DEBUG/log setting, StartLog leaves logging off and WriteLog discards its text.
  EXPECT_FALSE(LogEnabled());
  WriteLog("lost");
  const fs::path log = fs::path(SettingsFilePath()).replace_extension(".log");
  // The log file is the settings file with its extension changed to .log.
  EXPECT_EQ(LogFilePath(), log.string());
  EXPECT_FALSE(fs::exists(log));

  // Turning DEBUG/log on and starting again enables the log.
  ASSERT_TRUE(WriteSettingBool("DEBUG", "log", true));
  StartLog("Velmora");
  WriteLog("Podłączanie do X");
  StartLog("Velmora");  // a second run
  const std::string text = ReadFile(log);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1)
    lines.push_back(text.substr(start, end - start));
  // Two starts and one entry give six lines: the header once, then for each start a star line and
  // a start entry, with the written entry between the two starts.
  ASSERT_EQ(lines.size(), 6u);
  // The header has no timestamp and is written only while the log file is new.
  EXPECT_EQ(lines[0], "Velmora  logfile");
  const auto entry = [](const std::string& line) {
    // "YYYY-MM-DD hh:mm:ss text"
    return line.size() > 20 && line[4] == '-' && line[13] == ':' && line[19] == ' '
               ? line.substr(20)
               : "bad entry: " + line;
  };
  EXPECT_EQ(entry(lines[1]), "*******************");
  EXPECT_EQ(entry(lines[2]), "Uruchomiono program " + program_.string());
  EXPECT_EQ(entry(lines[3]), "Podłączanie do X");
  EXPECT_EQ(entry(lines[4]), "*******************");
  EXPECT_EQ(entry(lines[5]), "Uruchomiono program " + program_.string());
}

TEST_F(SettingsTest, TempFileNamesAreUniqueAndInTheTempFolder) {
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    const std::string name = MakeTempFileName();
    // Each name starts with the temp folder, and the rest of it is digits only.
    EXPECT_EQ(name.rfind(GetTempDir(), 0), 0u) << name;
    const std::string rest = name.substr(GetTempDir().size());
    EXPECT_EQ(rest.find_first_not_of("0123456789"), std::string::npos) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 50u);
}

// More names than the random part can tell apart in one second still come
// back, each new.
TEST_F(SettingsTest, TempFileNamesStayUniquePastTheRandomRange) {
  constexpr int kMoreThanTheRandomRange = 20000;
  std::set<std::string> names;
  for (int i = 0; i < kMoreThanTheRandomRange; ++i) names.insert(MakeTempFileName());
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kMoreThanTheRandomRange));
}

TEST_F(SettingsTest, RegisterAndPurgeTempFiles) {
  const auto folder = MakeScratchFolder("tmp");
  const auto a = WriteFile(folder / "a.tmp", "a");
  const auto b = WriteFile(folder / "b=with equals.tmp", "b");
  const auto gone = folder / "never-made.tmp";
  // Both kinds share one counter: a gets key "1" in NewTmpFiles, b gets key "2" in OldTmpFiles and
  // gone gets key "3" in NewTmpFiles. An '=' inside a file name is kept whole in the value.
  ASSERT_TRUE(RegisterTempFile(a.string(), TempFileKind::New));
  ASSERT_TRUE(RegisterTempFile(b.string(), TempFileKind::Old));
  ASSERT_TRUE(RegisterTempFile(gone.string(), TempFileKind::New));
  // This IniFile object is made before the purges below and is expected to see their changes.
  IniFile settings(SettingsFilePath());
  EXPECT_EQ(settings.Entries("NewTmpFiles"),
            (std::vector<IniEntry>{{"1", a.string()}, {"3", gone.string()}}));
  EXPECT_EQ(settings.Entries("OldTmpFiles"), (std::vector<IniEntry>{{"2", b.string()}}));

  // A file that cannot be deleted keeps its key for the next purge.
  const auto stuck = folder / "stuck";
  fs::create_directories(stuck);
  // A directory cannot be removed as a file, so it stays listed under key "9".
  ASSERT_TRUE(WriteSettingString("OldTmpFiles", "9", stuck.string()));

  // Purging one list leaves the files of the other list in place.
  PurgeTempFiles("OldTmpFiles");
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(fs::exists(a));
  EXPECT_EQ(settings.Keys("OldTmpFiles"), (std::vector<std::string>{"9"}));
  PurgeTempFiles("NewTmpFiles");
  EXPECT_FALSE(fs::exists(a));
  // A file that never existed still has its key removed.
  EXPECT_TRUE(settings.Keys("NewTmpFiles").empty());

  // A later run counts from 1 again and overwrites that key.
  ResetTempFileCounter();
  ASSERT_TRUE(RegisterTempFile("/x", TempFileKind::Old));
  EXPECT_EQ(settings.ReadString("OldTmpFiles", "1", ""), "/x");
}

TEST_F(SettingsTest, StartPurgesBothBooksAndEndPurgesNewFiles) {
  const auto folder = MakeScratchFolder("tmp");
  const auto oldFile = WriteFile(folder / "old.tmp", "o");
  const auto newFile = WriteFile(folder / "new.tmp", "n");
  ASSERT_TRUE(RegisterTempFile(oldFile.string(), TempFileKind::Old));
  ASSERT_TRUE(RegisterTempFile(newFile.string(), TempFileKind::New));
  // EndProgram purges only the New list: the new file goes and the old file stays.
  EndProgram();
  EXPECT_FALSE(fs::exists(newFile));
  EXPECT_TRUE(fs::exists(oldFile));
  // StartProgram purges both lists and sets the program path. It also starts the log, which stays
  // off here because DEBUG/log is not set.
  StartProgram(program_.string());
  EXPECT_FALSE(fs::exists(oldFile));
  EXPECT_EQ(ProgramFilePath(), program_.string());
  EXPECT_FALSE(LogEnabled());
}

}  // namespace
}  // namespace velmora
