/*
 * Tests how a point list file is attached through a loadable access library and what the resulting
 * coordinate table offers. Most tests hand AttachPointDatabase or PointDatabaseFormats a locator
 * that always returns one library path: the shipped library, an empty path for none, or a test
 * build with one fault. This keeps library lookup out of those tests. Results are checked through
 * a StepResult's truth value and message keys, and through the table's Points, FindPoint and
 * FindNearestPoint. Separate tests cover finding the library through the registry and beside the
 * program, and starting the list's viewer program through a recording starter.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/ProgramPaths.h"
#include "common/Registry.h"
#include "common/TextEncoding.h"
#include "pointdb/PointDatabaseLink.h"
#include "pointdb/PointLibrary.h"
#include "pointdb/TCoordTable.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::MakeScratchFolder;
using test::WriteFile;

// Path of the library shipped with the program, fixed when the tests are built; most tests read
// through it.
const std::string kShipped = VELMORA_SHIPPED_POINT_LIBRARY;
// Folder of the survey.txt and table.csv fixtures.
const fs::path kFixtures = fs::path(VELMORA_TEST_DATA) / "pointdb";

// Path of a test library built with one fault; the folder name selects the fault, and the file
// name is the one the program looks for.
std::string TestLibrary(const std::string& fault) {
  return (fs::path(VELMORA_TEST_POINT_LIBRARIES) / fault / kPointLibraryFileName).string();
}

// A locator that always answers with the given path; an empty path behaves as a library that was
// not found.
TCoordTable::LibraryLocator At(const std::string& library) {
  return [library] { return library; };
}

// True when any message of the step has the given key; neither the order nor the count of messages
// is checked.
bool HasMessage(const StepResult& step, const std::string& key) {
  for (const auto& m : step.messages)
    if (m.key == key) return true;
  return false;
}

// One expected point; h may be kNoHeight for a point read without a height.
struct ExpectedPoint {
  const char* number;
  double x, y, h;
  const char* code;
};

// Points are compared by position, so list order matters. The count is asserted first, so a size
// mismatch returns before the loop can index past the table's end. SCOPED_TRACE labels each
// failure with the point's number.
void ExpectPoints(const TCoordTable& table, const std::vector<ExpectedPoint>& expected) {
  ASSERT_EQ(table.Points().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].number);
    const DatabasePoint& p = table.Points()[i];
    EXPECT_EQ(p.Number, expected[i].number);
    EXPECT_DOUBLE_EQ(p.X, expected[i].x);
    EXPECT_DOUBLE_EQ(p.Y, expected[i].y);
    EXPECT_DOUBLE_EQ(p.H, expected[i].h);
    EXPECT_EQ(p.Code, expected[i].code);
  }
}

// A point list in the shipped library's text format, written for one test.
std::unique_ptr<TCoordTable> Attach(const std::string& content) {
  // A failed attach is recorded with EXPECT rather than ASSERT, because gtest's ASSERT macros
  // cannot be used in a function that returns a value; the caller still receives the link.
  const auto file = WriteFile(MakeScratchFolder("points") / "points.txt", content);
  std::unique_ptr<TCoordTable> link;
  EXPECT_TRUE(AttachPointDatabase(link, file.string(), At(kShipped)));
  return link;
}

TEST(ShippedPointLibrary, ReadsTextListsInNumberXYHeightCodeOrder) {
  std::unique_ptr<TCoordTable> link;
  const StepResult step = AttachPointDatabase(link, (kFixtures / "survey.txt").string(), At(kShipped));
  ASSERT_TRUE(step);
  EXPECT_TRUE(step.messages.empty());
  // Blanks, tabs and semicolons separate; a comma is a decimal mark; the
  // heading and the comment are passed over; a missing height is no height.
  ExpectPoints(*link, {{"101", 5762899.772, 7500000.000, 210.55, "slup"},
                       {"102", 5762910.125, 7500012.5, 211.02, "pkt"},
                       {"103", 5762920.5, 7500020.25, 212, "granica"},
                       {"104", 5762930, 7500030, kNoHeight, ""},
                       {"105", 5762940, 7500040, kNoHeight, "bez"},
                       {"105", 1, 2, 3, "drugi"},
                       {"106", 5762950, 7500050, kNoHeight, "znak"}});
  EXPECT_FALSE(link->Points()[4].HasHeight());
  // The first point of a number is the one found.
  ASSERT_NE(link->FindPoint("105"), nullptr);
  EXPECT_EQ(link->FindPoint("105")->Code, "bez");
  EXPECT_EQ(link->FindPoint("102")->Code, "pkt");
  // Lookup is by exact text, so a prefix of a number, or a number with a trailing blank, finds
  // nothing.
  EXPECT_EQ(link->FindPoint("10"), nullptr);
  EXPECT_EQ(link->FindPoint("102 "), nullptr);
}

TEST(ShippedPointLibrary, ReadsTheControlPointTableCsv) {
  std::unique_ptr<TCoordTable> link;
  ASSERT_TRUE(AttachPointDatabase(link, (kFixtures / "table.csv").string(), At(kShipped)));
  // Each row gives its source point; a row with an empty source block its
  // target point; the header line and the residual columns are no points.
  ExpectPoints(*link, {{"1", 5762899.772, 7500000.000, kNoHeight, ""},
                       {"2", 5763000.5, 7500100.000, kNoHeight, ""},
                       {"3", 461400.000, 637400.000, kNoHeight, ""}});
}

TEST(ShippedPointLibrary, ReadsTheSampleSurveyShippedWithTheProgram) {
  const fs::path sample = fs::path(VELMORA_SOURCE_DATA) / "samples" / "survey-2000-7.txt";
  std::ifstream in(sample);
  std::size_t lines = 0;
  // Counts the sample's non-empty lines; the heading is one of them, which is why one is
  // subtracted below.
  for (std::string line; std::getline(in, line);) lines += line.empty() ? 0 : 1;
  std::unique_ptr<TCoordTable> link;
  ASSERT_TRUE(AttachPointDatabase(link, sample.string(), At(kShipped)));
  EXPECT_EQ(link->Points().size(), lines - 1);  // all but the heading
  ASSERT_NE(link->FindPoint("5001"), nullptr);
  EXPECT_DOUBLE_EQ(link->FindPoint("5001")->Y, 7431123.924);
  EXPECT_EQ(link->FindPoint("5001")->Code, "OSN");
}

TEST(ShippedPointLibrary, FormatsNameTextListsAndCsvAsFilterPairs) {
  const PointFormatsResult formats = PointDatabaseFormats(At(kShipped));
  ASSERT_TRUE(formats.step);
  // '|*.txt;' shows that the text pattern is followed by more patterns in its pair; '|*.csv|'
  // shows that another pair follows the CSV one.
  EXPECT_NE(formats.filter.find("|*.txt;"), std::string::npos);
  EXPECT_NE(formats.filter.find("|*.csv|"), std::string::npos);
  EXPECT_TRUE(IsValidUtf8(formats.filter));
  // Pairs of a description and a pattern joined by single bars give 2n−1 bars, always odd; two
  // pairs give three.
  EXPECT_EQ(std::count(formats.filter.begin(), formats.filter.end(), '|') % 2, 1);
}

TEST(ShippedPointLibrary, FileTroubles) {
  std::unique_ptr<TCoordTable> link;
  // A file that is not there: an empty list, no message.
  StepResult step = AttachPointDatabase(link, "/nonexistent/base.txt", At(kShipped));
  EXPECT_TRUE(step);
  EXPECT_TRUE(step.messages.empty());
  // Even with no file the link is created, so the dereference here is valid and callers need no
  // null check.
  EXPECT_TRUE(link->Points().empty());

  // A file the library cannot read (a folder): a message, no points.
  const TCoordTable* before = link.get();
  // A folder named like a list file exists but cannot be read as one.
  const auto folder = MakeScratchFolder("base.txt");
  step = AttachPointDatabase(link, folder.string(), At(kShipped));
  EXPECT_FALSE(step);
  ASSERT_TRUE(HasMessage(step, "PointDatabaseUnreadable"));
  // The message names the path that could not be read.
  EXPECT_NE(step.messages[0].text.find(folder.string()), std::string::npos);
  EXPECT_TRUE(link->Points().empty());
  EXPECT_EQ(link.get(), before);  // attaching again keeps the link

  // Attaching a readable file replaces the list.
  ASSERT_TRUE(AttachPointDatabase(link, (kFixtures / "table.csv").string(), At(kShipped)));
  EXPECT_EQ(link->Points().size(), 3u);
  // FileName records the last path attached.
  EXPECT_EQ(link->FileName(), (kFixtures / "table.csv").string());
}

TEST(PointLibrary, MissingLibraryWarnsAndLoadsNothing) {
  // An empty library path produces one warning, and the step is false.
  const PointFormatsResult formats = PointDatabaseFormats(At(""));
  EXPECT_FALSE(formats.step);
  ASSERT_EQ(formats.step.messages.size(), 1u);
  EXPECT_EQ(formats.step.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(formats.step.messages[0].text,
            "Nie znalazłem programu Vistrel. Program ten jest wymagany do korzystania z baz "
            "współrzędnych punktów.");

  std::unique_ptr<TCoordTable> link;
  // Without a library, attaching is not a failure: the step is true and silent, the list stays
  // empty, and nearest-point search finds nothing.
  const StepResult step = AttachPointDatabase(link, (kFixtures / "survey.txt").string(), At(""));
  EXPECT_TRUE(step);
  EXPECT_TRUE(step.messages.empty());
  EXPECT_TRUE(link->Points().empty());
  EXPECT_EQ(link->FindNearestPoint(false, 0, 0), nullptr);

  // A file in the library's place that is no library.
  const auto fake = WriteFile(MakeScratchFolder("fake") / kPointLibraryFileName, "not ELF");
  // The file exists but cannot be loaded as a library, which is reported under its own key.
  EXPECT_TRUE(HasMessage(PointDatabaseFormats(At(fake.string())).step, "PointLibraryNotLoaded"));
}

TEST(PointLibrary, LibraryLackingAFunctionGivesAMessage) {
  const std::string library = TestLibrary("missing_load");
  // This build still exports the formats function, so formats succeed while loading points fails.
  EXPECT_TRUE(PointDatabaseFormats(At(library)).step);
  std::unique_ptr<TCoordTable> link;
  const StepResult step = AttachPointDatabase(link, (kFixtures / "survey.txt").string(), At(library));
  EXPECT_FALSE(step);
  ASSERT_TRUE(HasMessage(step, "PointLibraryFunctionMissing"));
  // The message names the function the library lacks.
  EXPECT_NE(step.messages[0].text.find("LoadVistrelPntBase"), std::string::npos);
  EXPECT_TRUE(link->Points().empty());
}

TEST(PointLibrary, BadValuesFromTheLibraryAreTakenSafely) {
  const std::string library = TestLibrary("nan_points");
  // A formats text without its terminator ends at the buffer's size.
  const PointFormatsResult formats = PointDatabaseFormats(At(library));
  ASSERT_TRUE(formats.step);
  // The library filled all 1000 bytes with 'a' and no terminator; every byte is taken as text and
  // nothing past them.
  EXPECT_EQ(formats.filter, std::string(1000, 'a'));

  std::unique_ptr<TCoordTable> link;
  const StepResult step = AttachPointDatabase(link, (kFixtures / "survey.txt").string(), At(library));
  EXPECT_TRUE(step);
  EXPECT_TRUE(HasMessage(step, "PointDatabaseSkipped"));  // the two without X or Y
  // Of the library's five callbacks, the two with a NaN X or Y are dropped, leaving three in
  // callback order.
  ASSERT_EQ(link->Points().size(), 3u);
  // This point's code was sent in a single-byte code page; it is decoded to UTF-8 and cut to ten
  // characters.
  const DatabasePoint& windows1250 = link->Points()[0];
  EXPECT_EQ(windows1250.Number, "3");
  EXPECT_EQ(windows1250.Code, "łąka-dluga");  // decoded, cut to 10 characters
  EXPECT_FALSE(windows1250.HasHeight());      // NaN height: no height
  // A number longer than kPointNumberMaxBytes is cut to that many bytes, and a null code becomes
  // an empty one.
  EXPECT_EQ(link->Points()[1].Number, std::string(kPointNumberMaxBytes, '7'));
  EXPECT_EQ(link->Points()[1].Code, "");
  // A null number becomes an empty number; the point is kept.
  EXPECT_EQ(link->Points()[2].Number, "");
  for (const auto& p : link->Points()) EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
}

TEST(PointLibrary, LibraryThatNeverCallsBackLeavesTheListEmpty) {
  std::unique_ptr<TCoordTable> link;
  const StepResult step =
      AttachPointDatabase(link, (kFixtures / "survey.txt").string(), At(TestLibrary("silent")));
  // A library that returns without calling back gives a successful step and an empty list.
  EXPECT_TRUE(step);
  EXPECT_TRUE(link->Points().empty());
  EXPECT_EQ(link->FindPoint("101"), nullptr);
}

TEST(TCoordTable, FindNearestPoint) {
  const auto link = Attach(
      "A 10 10\n"        // no height
      "B 0 5 1\n"        // distance 5 from the origin
      "C 3 4 2\n"        // distance 5 as well, later
      "D -4 -3 3\n"      // distance 5, later still
      "E 100 100 4\n");
  ASSERT_EQ(link->Points().size(), 5u);
  struct Case {
    bool onlyWithHeight;
    double x, y;
    const char* nearest;
  };
  // Ties go to the earliest point: B, C and D are all 5 from the origin, and B wins. At (9,9) A is
  // nearest at about 1.41. With onlyWithHeight, A is skipped, and C at sqrt(61)≈7.81 beats B at
  // sqrt(97)≈9.85. At (10,10) under the same filter, C at sqrt(85)≈9.22 beats B at
  // sqrt(125)≈11.18.
  for (const Case& c : {Case{false, 0, 0, "B"}, Case{false, 9, 9, "A"}, Case{true, 9, 9, "C"},
                        Case{false, -4, -3, "D"}, Case{false, 1e6, 1e6, "E"},
                        Case{true, 10, 10, "C"}}) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
    const DatabasePoint* p = link->FindNearestPoint(c.onlyWithHeight, c.x, c.y);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Number, c.nearest);
  }
  const auto noHeights = Attach("A 1 1\nB 2 2\n");
  // When no point has a height, the height filter finds nothing; without the filter, A at (1,1) is
  // the nearest to the origin.
  EXPECT_EQ(noHeights->FindNearestPoint(true, 0, 0), nullptr);
  EXPECT_EQ(noHeights->FindNearestPoint(false, 0, 0)->Number, "A");
}

TEST(TCoordTable, FindPointKeepsTheFirstOfEveryNumberInALargeList) {
  constexpr int kNumbers = 5000;
  std::string list;
  for (int i = 0; i < 2 * kNumbers; ++i)
    list += std::to_string(i % kNumbers) + " " + std::to_string(i) + " 0\n";
  const auto link = Attach(list);
  ASSERT_EQ(link->Points().size(), 2u * kNumbers);
  for (int n = 0; n < kNumbers; ++n) {
    const DatabasePoint* p = link->FindPoint(std::to_string(n));
    ASSERT_NE(p, nullptr) << n;
    ASSERT_EQ(p->X, n) << n;
  }
  // 5000 is never listed, and an empty number never matches.
  EXPECT_EQ(link->FindPoint(std::to_string(kNumbers)), nullptr);
  EXPECT_EQ(link->FindPoint(""), nullptr);
}

TEST(PointLibrary, LocatedThroughTheRegistryThenBesideTheProgram) {
  const auto registered = MakeScratchFolder("registered");
  const auto programFolder = MakeScratchFolder("program");
  SetProgramFilePath((programFolder / "velmora").string());
  // With the program in an empty scratch folder and no library beside it, no path is found.
  EXPECT_EQ(LocatePointLibrary(), "");

  fs::copy_file(kShipped, programFolder / kPointLibraryFileName);
  EXPECT_EQ(LocatePointLibrary(), (programFolder / kPointLibraryFileName).string());

  // The registry's folder wins, but only when the library is there.
  ASSERT_TRUE(WriteRegistryString(RegistryRoot::CurrentUser, "SoftWare\\Zelmat\\Vistrel", "path",
                                  registered.string()));
  EXPECT_EQ(LocatePointLibrary(), (programFolder / kPointLibraryFileName).string());
  fs::copy_file(kShipped, registered / kPointLibraryFileName);
  EXPECT_EQ(LocatePointLibrary(), (registered / kPointLibraryFileName).string());

  // The located library reads the fixture.
  TCoordTable table;
  table.SetFileName((kFixtures / "survey.txt").string());
  // A table built without a locator still reads its file after SetFileName and ReloadPoints; seven
  // points match the survey fixture.
  EXPECT_TRUE(table.ReloadPoints());
  EXPECT_EQ(table.Points().size(), 7u);

  // Clears the registry value and the program path so that later tests start without them.
  WriteRegistryString(RegistryRoot::CurrentUser, "SoftWare\\Zelmat\\Vistrel", "path", "");
  SetProgramFilePath("");
}

TEST(ShowPointDatabase, StartsTheProgramBesideTheLibraryWithoutAShell) {
  const auto folder = MakeScratchFolder("vistrel");
  const std::string library = (folder / kPointLibraryFileName).string();
  fs::copy_file(kShipped, library);
  TCoordTable link(At(library));
  // The list's path holds blanks, non-ASCII text and quotes, and it must reach the program
  // unchanged as one argument.
  link.SetFileName("/dane/baza punktów \"1\".txt");

  struct Call {
    std::string program;
    std::vector<std::string> arguments;
    std::string folder;
  };
  std::vector<Call> calls;
  // Records each start instead of running anything, and reports success.
  const ProcessStarter record = [&](const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const std::string& where) {
    calls.push_back({program, arguments, where});
    return true;
  };

  // No program beside the library: nothing is started.
  EXPECT_FALSE(ShowPointDatabase(link, 0, record));
  EXPECT_TRUE(calls.empty());

  const auto program = WriteFile(folder / kPointDatabaseProgramName, "#!/bin/sh\n");
  ::chmod(program.c_str(), 0755);
  EXPECT_TRUE(ShowPointDatabase(link, 0, record));
  // A nonzero second value adds a /cad: argument after the file name; zero adds none.
  EXPECT_TRUE(ShowPointDatabase(link, 3, record));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].program, program.string());
  EXPECT_EQ(calls[0].arguments, std::vector<std::string>{link.FileName()});
  // The program is started in the library's folder.
  EXPECT_EQ(calls[0].folder, folder.string());
  EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{link.FileName(), "/cad:3"}));

  // No library: nothing is started.
  TCoordTable unlinked(At(""));
  EXPECT_FALSE(ShowPointDatabase(unlinked, 0, record));
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace velmora
