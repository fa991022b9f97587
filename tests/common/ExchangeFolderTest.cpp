/*
 * Checks the per-user exchange folder and the answer-file reader. A fixture points XDG_RUNTIME_DIR
 * at a fresh scratch folder for each test, so ExchangeFolder builds its velmora-cad/exchange tree
 * there. The tests check the folder modes, the file names made inside it, and that a folder open
 * to others or a link in its place gives an empty path with an error text. ReadAnswerLines is
 * checked on line endings, its size limit, NUL bytes and a missing file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "common/AnswerFile.h"
#include "common/ExchangeFolder.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Points XDG_RUNTIME_DIR at a fresh folder for one test.
class ExchangeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // getenv may return null, so an unset variable is saved as an empty string, and TearDown then
    // sets it to empty rather than unsetting it.
    saved_ = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    runtime_ = test::MakeScratchFolder("runtime");
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override { ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1); }
  std::string saved_;
  fs::path runtime_;
};

// Keeps only the permission bits; lstat reports a link itself, not its target, and a failed call
// leaves the zeroed struct, giving 0.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST_F(ExchangeFolderTest, IsCreatedPrivateInsideTheLinkFolder) {
  const std::string folder = ExchangeFolder();
  // The path ends with a slash so a name can be appended directly, as ExchangeFilePath does.
  EXPECT_EQ(folder, (runtime_ / "velmora-cad" / "exchange").string() + "/");
  EXPECT_EQ(ModeOf(runtime_ / "velmora-cad"), 0700u);
  EXPECT_EQ(ModeOf(folder), 0700u);
  const std::string a = MakeExchangeFileName();
  EXPECT_EQ(a.rfind(folder, 0), 0u);
  EXPECT_NE(a, MakeExchangeFileName());
  EXPECT_EQ(ExchangeFilePath("Kadrix_in.tmp"), folder + "Kadrix_in.tmp");
}

TEST_F(ExchangeFolderTest, AFolderOthersCouldPlantFilesInIsRefused) {
  fs::create_directories(runtime_ / "velmora-cad" / "exchange");
  ::chmod((runtime_ / "velmora-cad").c_str(), 0700);
  ::chmod((runtime_ / "velmora-cad" / "exchange").c_str(), 0777);
  std::string error;
  // Mode 0777 on the inner folder is refused: the path is empty and MakeExchangeFileName then
  // gives an empty name too.
  EXPECT_EQ(ExchangeFolder(&error), "");
  EXPECT_NE(error.find("open to other users"), std::string::npos) << error;
  EXPECT_EQ(MakeExchangeFileName(), "");

  // A link in its place (to a folder anyone may write) is refused too.
  fs::remove(runtime_ / "velmora-cad" / "exchange");
  const fs::path elsewhere = test::MakeScratchFolder("elsewhere");
  ::chmod(elsewhere.c_str(), 0700);
  // The target is itself 0700, so the refusal comes from the link, reported as not a directory.
  fs::create_directory_symlink(elsewhere, runtime_ / "velmora-cad" / "exchange");
  EXPECT_EQ(ExchangeFolder(&error), "");
  EXPECT_NE(error.find("not a directory"), std::string::npos) << error;
}

TEST(AnswerFileTest, ReadsSmallTextAndRefusesAnythingElse) {
  const fs::path folder = test::MakeScratchFolder("answers");
  const auto read = [&](const std::string& name, const std::string& bytes, std::size_t limit) {
    return ReadAnswerLines(test::WriteFile(folder / name, bytes).string(), limit);
  };
  // CRLF and LF endings are both split and stripped, a last line without an ending is kept, and
  // quotes stay in the text.
  EXPECT_EQ(read("a", "1\r\n7500000.5\n\"x\"", 100), (std::vector<std::string>{"1", "7500000.5", "\"x\""}));
  EXPECT_EQ(read("empty", "", 100), std::vector<std::string>{});
  // Exactly 100 bytes at limit 100 passes while 101 fails, so the limit is inclusive.
  EXPECT_EQ(read("limit", std::string(100, 'x'), 100), std::vector<std::string>{std::string(100, 'x')});
  EXPECT_EQ(read("cp1250", "\xa3\xf3\x64\x9f\n", 100), std::vector<std::string>{"Łódź"});
  EXPECT_FALSE(read("over", std::string(101, 'x'), 100));
  // One NUL byte rejects the whole file, not just its line.
  EXPECT_FALSE(read("nul", std::string("1\n\0\n", 4), 100));
  EXPECT_FALSE(ReadAnswerLines((folder / "missing").string()));
}

}  // namespace
}  // namespace velmora
