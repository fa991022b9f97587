/*
 * Tests Catalogue, which finds proj.txt in one of four candidate folders, lists its system lines,
 * looks up extents and definitions, recognises the system holding a point, and makes the user's
 * own copy. CatalogueFolders points the XDG configuration variables and the program path at fresh
 * scratch folders, so each test can stage which candidates hold a catalogue. Search errors go to
 * the ScriptedDialogs member, whose record lets tests count the boxes shown. The reading tests
 * skip the search by naming a file through UseCatalogueFile, and the last test checks the built-in
 * names without any folders.
 */
#include "systems/Catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Messages.h"
#include "common/ProgramPaths.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

// Each test gets its own user, machine-wide and program folders.
class CatalogueFolders : public ::testing::Test {
 protected:
  // The caller's values are saved before UseFreshFolders overwrites them, so TearDown can put them
  // back for later tests.
  void SetUp() override {
    savedConfigHome_ = Env("XDG_CONFIG_HOME");
    savedConfigDirs_ = Env("XDG_CONFIG_DIRS");
    UseFreshFolders();
  }

  // New, empty user, machine-wide and program folders.
  void UseFreshFolders() {
    // Each call makes a new scratch root, so a test that loops over cases can start every case
    // with no catalogue in any candidate folder.
    root_ = test::MakeScratchFolder("catalogue");
    userConfig_ = root_ / "config";
    machineConfig_ = root_ / "etc-xdg";
    programFolder_ = root_ / "program";
    fs::create_directories(userConfig_);
    fs::create_directories(machineConfig_);
    fs::create_directories(programFolder_);
    ::setenv("XDG_CONFIG_HOME", userConfig_.c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", machineConfig_.c_str(), 1);
    // The program path names a file inside programFolder_; the search derives the last two
    // candidates from its folder, the folder itself and its Transf subfolder.
    SetProgramFilePath((programFolder_ / "velmora").string());
  }

  void TearDown() override {
    ::setenv("XDG_CONFIG_HOME", savedConfigHome_.c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", savedConfigDirs_.c_str(), 1);
    // The path is cleared so that a later test does not search this test's folders.
    SetProgramFilePath("");
  }

  // An unset variable reads as an empty string, so std::string is never built from a null pointer.
  static std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
  }

  // These four paths, in this order, are the search candidates that the search test indexes from 0
  // to 3; the user and machine candidates share one relative path under their XDG roots.
  fs::path UserFolder() const { return userConfig_ / "Zelmat/Common/Transf"; }
  fs::path MachineFolder() const { return machineConfig_ / "Zelmat/Common/Transf"; }
  fs::path ProgramTransfFolder() const { return programFolder_ / "Transf"; }
  fs::path ProgramFolderPath() const { return programFolder_; }

  // A catalogue file holding `content` in the given folder.
  fs::path PutCatalogue(const fs::path& folder, const std::string& content) {
    // Every candidate holds the catalogue under the fixed name proj.txt; the path of the written
    // file is returned.
    return test::WriteFile(folder / "proj.txt", content);
  }

  // A catalogue of explicit content, used through UseCatalogueFile.
  Catalogue CatalogueOf(const std::string& content) {
    // The file is named fixture.txt, so the catalogue can only find it through UseCatalogueFile
    // and never through the folder search.
    Catalogue catalogue(&dialogs_);
    catalogue.UseCatalogueFile(test::WriteFile(root_ / "fixture.txt", content).string());
    return catalogue;
  }

  fs::path root_, userConfig_, machineConfig_, programFolder_;
  std::string savedConfigHome_, savedConfigDirs_;
  // One recorder serves every Catalogue made in a test, so message counts add up across all of
  // them.
  ScriptedDialogs dialogs_;
};

// Only the presence of the file matters here; no test reads systems from this entry.
const char kEntry[] = "1 2 3 4 0 \"+proj=longlat +datum=WGS84\"\n";

// Each case says which candidates hold proj.txt; the expected index is the first present one in
// the order user, machine, program Transf, program. For example {false, true, false, true} expects
// 1: the machine copy wins although the program folder also has one.
TEST_F(CatalogueFolders, SearchTakesTheFirstCandidateHoldingTheFile) {
  struct Case {
    bool user, machine, programTransf, program;
    int expected;  // index into the candidate list
  };
  const Case cases[] = {
      {true, true, true, true, 0},   {false, true, true, true, 1},
      {false, false, true, true, 2}, {false, false, false, true, 3},
      {true, false, false, true, 0}, {false, true, false, true, 1},
  };
  for (const Case& c : cases) {
    UseFreshFolders();
    const fs::path folders[] = {UserFolder(), MachineFolder(), ProgramTransfFolder(),
                                ProgramFolderPath()};
    const bool present[] = {c.user, c.machine, c.programTransf, c.program};
    for (int i = 0; i < 4; ++i) {
      if (present[i]) PutCatalogue(folders[i], kEntry);
    }
    Catalogue catalogue(&dialogs_);
    ASSERT_TRUE(catalogue.FindCatalogueFolder());
    EXPECT_EQ(catalogue.CatalogueFolder(), folders[c.expected].string())
        << "case " << (&c - cases);
    EXPECT_EQ(catalogue.CatalogueFilePath(), (folders[c.expected] / "proj.txt").string());
  }
  // A successful search shows no box at all.
  EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(CatalogueFolders, MissingCatalogueShowsTheErrorAtEachAttemptAndGivesEmptyResults) {
  // A folder named proj.txt at the first candidate must not count as the catalogue, and no other
  // candidate holds one.
  fs::create_directories(UserFolder() / "proj.txt");  // a folder is not the file
  Catalogue catalogue(&dialogs_);
  EXPECT_FALSE(catalogue.FindCatalogueFolder());
  EXPECT_TRUE(catalogue.ListSystemNames().empty());
  EXPECT_FALSE(catalogue.GetSystemExtent("1992").found);
  EXPECT_EQ(catalogue.FindSystemAt(1, 1), "");
  EXPECT_TRUE(catalogue.ReadSystemDefinitions("1992", "2000/7").sourceDefinition.empty());
  EXPECT_EQ(catalogue.EnsureUserCatalogueCopy(true), CatalogueCopyResult::NoCatalogue);
  EXPECT_TRUE(catalogue.CatalogueFolder().empty());

  const auto errors = dialogs_.TextsWithIcon(MessageIcon::Error);
  // The failed search is not remembered: FindCatalogueFolder and each of the five later calls
  // search again, so six calls give six error boxes, while CatalogueFolder only reports and shows
  // none.
  ASSERT_EQ(errors.size(), 6u);
  for (const auto& text : errors) EXPECT_EQ(text, TranslateMessage("ProjectionsMsg2"));
  EXPECT_NE(errors[0].find("Nie znaleziono definicji"), std::string::npos);
}

// ListSystemNames finds the folder on its own, without an earlier FindCatalogueFolder call.
TEST_F(CatalogueFolders, FolderFoundOnceIsKeptAndLaterEditsAreRead) {
  const fs::path file = PutCatalogue(ProgramFolderPath(), "A 1 2 3 4 0 def\n");
  Catalogue catalogue(&dialogs_);
  EXPECT_EQ(catalogue.ListSystemNames(), std::vector<std::string>{"A"});
  // A user copy appearing later does not move the catalogue.
  PutCatalogue(UserFolder(), "U 1 2 3 4 0 def\n");
  // The folder stays fixed, but the file is read again on every call, so the rewrite shows at
  // once.
  test::WriteFile(file, "B 1 2 3 4 0 def\nC 1 2 3 4 0 def\n");
  EXPECT_EQ(catalogue.ListSystemNames(), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(catalogue.CatalogueFolder(), ProgramFolderPath().string());
  // A file that vanished reads as empty, without a crash or a box.
  fs::remove(file);
  // Unlike a failed search, a catalogue file that disappears after the folder was found gives
  // empty results and no box.
  EXPECT_TRUE(catalogue.ListSystemNames().empty());
  EXPECT_EQ(catalogue.FindSystemAt(2, 3), "");
  EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(CatalogueFolders, ExplicitFileOfAnyNameIsUsedAndAMissingOneFails) {
  PutCatalogue(ProgramFolderPath(), "Program 1 2 3 4 0 def\n");
  // The explicit file wins although the program folder also holds a catalogue.
  Catalogue catalogue = CatalogueOf("Explicit 1 2 3 4 0 def\n");
  EXPECT_EQ(catalogue.ListSystemNames(), std::vector<std::string>{"Explicit"});
  EXPECT_EQ(catalogue.CatalogueFilePath(), (root_ / "fixture.txt").string());

  Catalogue missing(&dialogs_);
  // A missing explicit file is not replaced by the folder search: FindCatalogueFolder fails with
  // exactly one error box.
  missing.UseCatalogueFile((root_ / "no-such.txt").string());
  EXPECT_FALSE(missing.FindCatalogueFolder());
  EXPECT_EQ(dialogs_.TextsWithIcon(MessageIcon::Error).size(), 1u);
}

// Fixture lines for the reading operations.
const char kCatalogueText[] =
    "\"ETRS89 / UTM 34N\"  5400000 200000 6100000 800000 25834 \"+proj=utm +zone=34\"\r\n"
    "\r\n"
    "Six|100|100|200|200|0\r\n"
    "#Off 0 0 9000000 9000000 0 \"+proj=off\"\n"
    "\"#Quoted off\" 0 0 9000000 9000000 0 \"+proj=off\"\n"
    "Wide 0 0 1000 1000 0 \"+proj=wide\" \"kor65=5;localtrans=1,2\" ignored\n"
    "Tight 400 400 600 600 0 \"+proj=tight\"\n"
    "Comma \"5 418 000,5\" \"5 429 000,25\" 6097000 5618000 2176 \"+proj=comma\"\n"
    "Zero 0 0 0 0 0 \"+proj=zero\"\n"
    "Wide 0 0 1000 1000 0 \"+proj=wide-again\"\n"
    "Open 1 1 2 2 0 \"+proj=never closed\n";

// Fields are split on blanks or on '|', and double quotes group a field. Six has only 6 fields and
// is not listed; lines starting with '#', even inside quotes, and the blank line are skipped. Both
// Wide lines are listed, and Open is listed although its quote is never closed.
TEST_F(CatalogueFolders, ListsEnabledLinesWithSevenFieldsInFileOrder) {
  Catalogue catalogue = CatalogueOf(kCatalogueText);
  EXPECT_EQ(catalogue.ListSystemNames(),
            (std::vector<std::string>{"ETRS89 / UTM 34N", "Wide", "Tight", "Comma", "Zero",
                                      "Wide", "Open"}));
}

// The extent is read from any line with at least the five leading fields, whether disabled or
// short; a disabled line matches only under its full name with the '#'. Blanks inside a number are
// dropped and a comma is a decimal point, so "5 418 000,5" becomes 5418000.5.
TEST_F(CatalogueFolders, ExtentOfTheFirstLineWithTheName) {
  Catalogue catalogue = CatalogueOf(kCatalogueText);
  struct Case {
    const char* name;
    double xmin, ymin, xmax, ymax;
    bool found;
  };
  const Case cases[] = {
      {"ETRS89 / UTM 34N", 5400000, 200000, 6100000, 800000, true},
      {"Six", 100, 100, 200, 200, true},                  // fewer than 7 fields
      {"#Off", 0, 0, 9000000, 9000000, true},             // disabled lines too
      {"Comma", 5418000.5, 5429000.25, 6097000, 5618000, true},
      {"Wide", 0, 0, 1000, 1000, true},
      {"Zero", 0, 0, 0, 0, false},                        // all zero: not found
      {"Missing", 0, 0, 0, 0, false},
      {"wide", 0, 0, 0, 0, false},                        // case-sensitive
  };
  for (const Case& c : cases) {
    const SystemExtent e = catalogue.GetSystemExtent(c.name);
    EXPECT_EQ(e.found, c.found) << c.name;
    EXPECT_DOUBLE_EQ(e.xmin, c.xmin) << c.name;
    EXPECT_DOUBLE_EQ(e.ymin, c.ymin) << c.name;
    EXPECT_DOUBLE_EQ(e.xmax, c.xmax) << c.name;
    EXPECT_DOUBLE_EQ(e.ymax, c.ymax) << c.name;
  }
}

// Bounds are strict, so a point on any edge is outside, and lines are tried in file order. The
// point (500, 500) lies inside Wide (0..1000) and Tight (400..600); Wide comes first. A NaN
// coordinate fails every comparison and matches nothing.
TEST_F(CatalogueFolders, FindSystemAtTakesTheFirstStrictlyContainingEnabledLine) {
  Catalogue catalogue = CatalogueOf(kCatalogueText);
  struct Case {
    double x, y;
    const char* expected;
  };
  const Case cases[] = {
      {5800000, 500000, "ETRS89 / UTM 34N"},
      {150, 150, "Six"},                 // a line with 6 fields takes part
      {500, 500, "Wide"},                // the earlier line wins over the tighter one
      {100, 150, "Wide"},                // on Six's lower X bound: not Six
      {1000, 500, ""},                   // on Wide's upper X bound
      {500, 0, ""},                      // on Wide's lower Y bound
      {5500000, 5500000, "Comma"},       // bounds with blanks and a decimal comma
      {5418000.5, 5500000, ""},          // exactly on that comma bound
      {8000000, 8000000, ""},            // only disabled lines hold it
      {std::nan(""), 500, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(catalogue.FindSystemAt(c.x, c.y), c.expected) << c.x << " " << c.y;
  }
}

// The eighth field becomes the options, and any further field is dropped.
TEST_F(CatalogueFolders, DefinitionsAndOptionsComeFromTheMatchingLines) {
  Catalogue catalogue = CatalogueOf(kCatalogueText);
  // "Tight" is found before the second "Wide": the scan stops there.
  SystemDefinitions d = catalogue.ReadSystemDefinitions("Wide", "Tight");
  EXPECT_EQ(d.sourceDefinition, "+proj=wide");
  EXPECT_EQ(d.sourceOptions, "kor65=5;localtrans=1,2");
  EXPECT_EQ(d.targetDefinition, "+proj=tight");
  EXPECT_EQ(d.targetOptions, "");

  // Until both are known a later line of the same name replaces the earlier
  // one, options included.
  d = catalogue.ReadSystemDefinitions("Wide", "Open");
  EXPECT_EQ(d.sourceDefinition, "+proj=wide-again");
  EXPECT_EQ(d.sourceOptions, "");
  EXPECT_EQ(d.targetDefinition, "+proj=never closed");  // a quote left open runs to the end

  d = catalogue.ReadSystemDefinitions("ETRS89 / UTM 34N", "ETRS89 / UTM 34N");
  EXPECT_EQ(d.sourceDefinition, "+proj=utm +zone=34");
  EXPECT_EQ(d.targetDefinition, "+proj=utm +zone=34");

  // Lines with 6 fields and disabled lines give nothing; unknown names neither.
  d = catalogue.ReadSystemDefinitions("Six", "Off");
  EXPECT_EQ(d.sourceDefinition, "");
  EXPECT_EQ(d.targetDefinition, "");
  // A disabled line is still read when asked for by its full name with the '#', while "Quoted off"
  // does not match "#Quoted off".
  d = catalogue.ReadSystemDefinitions("#Off", "Quoted off");
  EXPECT_EQ(d.sourceDefinition, "+proj=off");
  EXPECT_EQ(d.targetDefinition, "");
}

TEST_F(CatalogueFolders, Windows1250CatalogueIsReadAsText) {
  // "Łódź" in Windows-1250: A3 F3 64 9F.
  Catalogue catalogue = CatalogueOf("\xA3\xF3\x64\x9F 1 2 3 4 0 def\n");
  // Names come back as UTF-8, and the extent lookup takes the UTF-8 name, so the text is converted
  // while the file is read, before any name is compared.
  EXPECT_EQ(catalogue.ListSystemNames(), std::vector<std::string>{"\u0141\u00f3d\u017a"});
  EXPECT_TRUE(catalogue.GetSystemExtent("\u0141\u00f3d\u017a").found);
}

// IsBuiltInSystem strips a trailing " ETRF89" with its blank, then compares exactly: case, blanks
// and a missing separator all make a name unknown.
TEST(BuiltInNames, SeventeenNamesAndTheEtrf89Suffix) {
  struct Case {
    const char* name;
    bool builtIn;
  };
  const Case cases[] = {
      {"1965/1", true},          {"1965/5", true},           {"GUGiK-80", true},
      {"2000/5", true},          {"2000/8", true},           {"1992", true},
      {"1942/15", true},         {"1942/24", true},          {"1942/15(6)", true},
      {"1942/21(6)", true},      {"2000/6 ETRF89", true},    {"1992 ETRF89", true},
      {"1942/18 ETRF89", true},  // the suffix is removed from any name
      {"2000/6 etrf89", false},  {"2000/6ETRF89", false},    {"2000/9", false},
      {"1965/6", false},         {"1942/18(6)", false},      {"gugik-80", false},
      {" 1992", false},          {"1992 ", false},           {"", false},
      {"ETRS89 / UTM 34N", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsBuiltInSystem(c.name), c.builtIn) << c.name;
  EXPECT_EQ(BuiltInSystemNames().size(), 17u);
  for (const auto& name : BuiltInSystemNames()) EXPECT_TRUE(IsBuiltInSystem(name)) << name;
}

TEST_F(CatalogueFolders, UserCopyIsMadeFromTheCatalogueInUse) {
  // With no user copy, the catalogue in use (here the one beside the program) is copied to the
  // user folder, and the catalogue moves there.
  PutCatalogue(ProgramFolderPath(), "Shipped 1 2 3 4 0 def\n");
  Catalogue catalogue(&dialogs_);
  EXPECT_EQ(catalogue.EnsureUserCatalogueCopy(false), CatalogueCopyResult::Copied);
  EXPECT_EQ(catalogue.CatalogueFolder(), UserFolder().string());
  EXPECT_EQ(test::ReadFile(UserFolder() / "proj.txt"), "Shipped 1 2 3 4 0 def\n");

  // In the user's folder the origin is the machine-wide copy, else the one
  // beside the program; without either nothing is copied, restoring or not.
  PutCatalogue(UserFolder(), "Edited 1 2 3 4 0 def\n");
  // AlreadyThere leaves the user's edits in place; only restoring overwrites them, here from the
  // program folder, because the machine folder is still empty.
  EXPECT_EQ(catalogue.EnsureUserCatalogueCopy(false), CatalogueCopyResult::AlreadyThere);
  EXPECT_EQ(catalogue.ListSystemNames(), std::vector<std::string>{"Edited"});
  EXPECT_EQ(catalogue.EnsureUserCatalogueCopy(true), CatalogueCopyResult::Copied);
  EXPECT_EQ(catalogue.ListSystemNames(), std::vector<std::string>{"Shipped"});
  fs::remove(ProgramFolderPath() / "proj.txt");
  PutCatalogue(UserFolder(), "Edited 1 2 3 4 0 def\n");
  EXPECT_EQ(catalogue.EnsureUserCatalogueCopy(false), CatalogueCopyResult::NoOrigin);
  EXPECT_EQ(catalogue.EnsureUserCatalogueCopy(true), CatalogueCopyResult::NoOrigin);
  EXPECT_EQ(catalogue.ListSystemNames(), std::vector<std::string>{"Edited"});

  // With one, the user's edits survive until the defaults are restored.
  PutCatalogue(MachineFolder(), "Machine 1 2 3 4 0 def\n");
  // Once a machine-wide copy exists, it is preferred over the program's copy as the origin for a
  // restore.
  EXPECT_EQ(catalogue.EnsureUserCatalogueCopy(false), CatalogueCopyResult::AlreadyThere);
  EXPECT_EQ(catalogue.ListSystemNames(), std::vector<std::string>{"Edited"});
  EXPECT_EQ(catalogue.EnsureUserCatalogueCopy(true), CatalogueCopyResult::Copied);
  EXPECT_EQ(catalogue.ListSystemNames(), std::vector<std::string>{"Machine"});
  EXPECT_FALSE(fs::exists(UserFolder() / "proj.txt.new"));
}

TEST_F(CatalogueFolders, ExistingUserCopyLeavesTheFolderWhereTheSearchFoundIt) {
  // When the catalogue in use is outside the user folder, an existing user copy is enough for
  // AlreadyThere and does not change the file in use.
  PutCatalogue(UserFolder(), "User 1 2 3 4 0 def\n");
  Catalogue catalogue = CatalogueOf("Explicit 1 2 3 4 0 def\n");
  EXPECT_EQ(catalogue.EnsureUserCatalogueCopy(false), CatalogueCopyResult::AlreadyThere);
  EXPECT_EQ(catalogue.CatalogueFilePath(), (root_ / "fixture.txt").string());
  // Restoring copies the file in use over the user's copy and moves there.
  EXPECT_EQ(catalogue.EnsureUserCatalogueCopy(true), CatalogueCopyResult::Copied);
  EXPECT_EQ(catalogue.CatalogueFolder(), UserFolder().string());
  EXPECT_EQ(catalogue.ListSystemNames(), std::vector<std::string>{"Explicit"});
}

}  // namespace
}  // namespace velmora
