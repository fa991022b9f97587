// velmora-cli --task: the set-up of a saved task for point, transform and
// fit, hand-written task files, and files that cannot be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunTool.h"
#include "support/TestFolders.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::ReadFile;
using test::RunTool;
using test::ToolRun;
using test::WriteFile;

// Fixture task files shipped with the tests, under the test data folder.
const fs::path kTasks = fs::path(VELMORA_TEST_DATA) / "tasks";

// A minimal task that selects a transformation between two named systems. RadioButtonTtProj=1
// picks systems over control points, and entries 1 and 2 of [Projections] are the source and the
// target.
std::string SystemsTask(const std::string& source, const std::string& target) {
  return "[TRadioButton]\nRadioButtonTtProj=1\nRadioButtonTtPoints=0\n"
         "[Projections]\n1=" + source + "\n2=" + target + "\n";
}

TEST(TaskOption, ASystemsTaskTransformsAsTheSameNamesDo) {
  const auto folder = test::MakeScratchFolder("task");
  // Names as stored by hand, in another letter case than the catalogue's.
  const auto task = WriteFile(folder / "geo.tra", SystemsTask("2000/7", "wgs 84"));
  // Only the two coordinates follow --task; the task supplies the selection.
  const ToolRun byTask = RunTool({"point", "--task", task.string(), "5762899.772", "7500000"});
  const ToolRun byNames =
      RunTool({"point", "--from", "2000/7", "--to", "WGS 84", "5762899.772", "7500000"});
  ASSERT_EQ(byTask.status, 0) << byTask.err;
  EXPECT_EQ(byTask.out, byNames.out);
  EXPECT_EQ(byTask.out, "52.00000000 21.00000000\n");
}

// A control-point task must give the same bytes as the same table given with --control-points and
// --method affine.
TEST(TaskOption, AHandWrittenControlPointTaskRunsAsItsTableDoes) {
  const auto folder = test::MakeScratchFolder("points");
  const auto csv = WriteFile(folder / "pairs.csv",
                             "Numer p.;Xp;Yp;Numer w.;Xw;Yw\n"
                             "1;1000,00;2000,00;101;1100,00;1950,00\n"
                             "2;1500,00;2000,00;102;1600,00;1950,00\n"
                             "3;1000,00;2600,00;103;1100,00;2550,00\n");
  // CR LF line ends, a trailing word and decimal commas, all of which must survive the
  // transformation.
  const std::string survey = "A 1200.000 2300.000 x\r\nB 1400,5 2100,25\r\n";
  const auto in = WriteFile(folder / "survey.txt", survey);
  const ToolRun byTable = RunTool({"transform", "--control-points", csv.string(), "--method",
                                   "affine", "-o", (folder / "by-table.txt").string(), in.string()});
  ASSERT_EQ(byTable.status, 0) << byTable.err;
  const std::string expected = ReadFile(folder / "by-table.txt");
  // The fit is a pure shift by +100 and -50: 1200.000 becomes 1300.000, 2300.000 becomes 2250.000,
  // and 1400,5 keeps its comma and single decimal as 1500,5.
  EXPECT_EQ(expected, "A 1300.000 2250.000 x\r\nB 1500,5 2050,25\r\n");
  // The fixture in the layout the older program wrote (CR LF, Windows-1250),
  // and the same edited by hand so that only the key-by-key reading finds it.
  for (const char* name : {"points-1250.tra", "points-1250-slow.tra"}) {
    const fs::path out = folder / (std::string(name) + ".txt");
    const ToolRun run = RunTool({"transform", "--task", (kTasks / name).string(), "-o",
                                 out.string(), in.string()});
    ASSERT_EQ(run.status, 0) << name << run.err;
    // Both fixtures must yield exactly the file the table run wrote.
    EXPECT_EQ(ReadFile(out), expected) << name;
  }
  const ToolRun fit = RunTool({"fit", "--task", (kTasks / "points-1250.tra").string()});
  ASSERT_EQ(fit.status, 0) << fit.err;
  // The point name from the Windows-1250 fixture must appear in the fit table as this UTF-8 text,
  // quotes included, with the coordinates keeping their decimal commas.
  EXPECT_NE(fit.out.find("Łódź \"stary\";1500,00;2000,00;102"), std::string::npos) << fit.out;
}

TEST(TaskOption, MixedWithAnotherSelectionIsAUsageError) {
  // The last case gives 1 as the task file and leaves only one coordinate.
  test::ExpectUsageErrors(
      {{"point", "--task", "a.tra", "--from", "1992", "--to", "2000/7", "1", "2"},
       {"transform", "--task", "a.tra", "--control-points", "p.csv", "--method", "affine", "f.txt"},
       {"fit", "--task", "a.tra", "--hausbrandt"},
       {"point", "--task", "1", "2"}},
      "usage: velmora-cli");
}

TEST(TaskOption, ATaskThatCannotBeUsedSaysWhyAndFails) {
  const auto folder = test::MakeScratchFolder("bad");
  // A grid that declares 30002 rows, with 30001 cells filled, must be refused as too large.
  std::string rows = "[CalGrd]\nRowCount=30002\nColCount=10\n";
  for (int row = 1; row <= 30001; ++row) rows += "2_" + std::to_string(row) + "=" + std::to_string(row) + "\n";
  std::string garbage;
  // 4096 bytes come from a generator that steps by 37 modulo 256. That step visits every byte
  // value, 16 times each over the run.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
  // A control-point grid with cells for one point only, too few for a fit.
  const std::string onePoint =
      "[CalGrd]\nRowCount=3\nColCount=10\n2_1=1\n3_1=2\n5_1=3\n6_1=4\n"
      "[TRadioButton]\nRadioButtonTtProj=0\nRadioButtonTtPoints=1\n";
  struct Case {
    const char* command;
    const char* name;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"point", "empty.tra", "", "nie jest plikiem zadania transformacji"},
      {"point", "garbage.tra", garbage, "nie jest plikiem zadania transformacji"},
      {"point", "rows.tra", rows, "jest zbyt duża"},
      {"fit", "cell.tra", "[CalGrd]\nRowCount=3\nColCount=10\n1_1=" + std::string(1 << 20, 'x'),
       "dłuższą niż 2047 znaków"},
      {"point", "off.tra", SystemsTask("2000/7", "Lambert 93"),
       "Obsługa układu Lambert 93 jest aktualnie wyłączona."},
      {"point", "both.tra", SystemsTask("A", "B"), "Obsługa układów A oraz B jest aktualnie"},
      {"point", "none.tra", SystemsTask("2000/7", ""), "Nieprawidłowe określenie układów"},
      {"fit", "systems.tra", SystemsTask("2000/7", "1992"),
       "nie jest transformacją w oparciu o punkty dostosowania"},
      {"fit", "one.tra", onePoint, "punkt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path task = WriteFile(folder / c.name, c.bytes);
    std::vector<std::string> args{c.command, "--task", task.string()};
    // Only point takes coordinates; fit runs with the task alone.
    if (std::string(c.command) == "point") args.insert(args.end(), {"5762899.772", "7500000"});
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Keeping standard error short checks that bad cell text, such as the 1 MiB cell, is not
    // echoed back.
    EXPECT_LT(run.err.size(), 2000u) << "no cell text repeated back";
  }
  // A task file that does not exist has its own message, apart from the content errors above.
  const ToolRun missing = RunTool({"point", "--task", (folder / "nowhere.tra").string(), "1", "2"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Nie można odczytać pliku zadania transformacji"), std::string::npos);
}

}  // namespace
}  // namespace velmora
