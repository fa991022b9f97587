// Task files: the grid block with its fast and slow readings, the set-up a
// task stands for, writing over a file with other sections, and bad files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/Messages.h"
#include "controlpoints/ControlPointTable.h"
#include "controlpoints/ZmGridModel.h"
#include "session/TaskFile.h"
#include "session/TaskSetUp.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

// Folder of hand-written task files under the test-data root that the VELMORA_TEST_DATA macro
// names.
const std::filesystem::path kTasks = std::filesystem::path(VELMORA_TEST_DATA) / "tasks";

// Builds a four-row grid whose cells hold characters that a plain key=value writer could mangle: a
// double-quoted word, a comma decimal, an equals sign and underscore (the same characters as in
// the "col_row=" keys), and Polish diacritics. It also puts a value in the last column of the last
// row, so the written grid ends on cell 9_3.
ZmGridModel TableWithAwkwardCells() {
  ZmGridModel table = MakeCalGrd();
  table.SetRowCount(4);
  table.SetCell(kColNumberP, 1, "say \"hi\"");
  table.SetCell(kColXp, 1, "5512345,12");
  table.SetCell(kColNumberW, 1, "a=b_c");
  table.SetCell(kColNumberP, 2, "Zażółć gęślą jaźń");
  table.SetCell(kColResidualXY, 3, "last");
  return table;
}

// The size checks are ASSERTs, so on a mismatch the loops never index past the smaller grid. A
// failing cell is printed as "col_row", the same form as its key in the file.
void ExpectSameCells(const ZmGridModel& a, const ZmGridModel& b) {
  ASSERT_EQ(a.RowCount(), b.RowCount());
  ASSERT_EQ(a.ColCount(), b.ColCount());
  for (int row = 0; row < a.RowCount(); ++row)
    for (int col = 0; col < a.ColCount(); ++col)
      EXPECT_EQ(a.Cell(col, row), b.Cell(col, row)) << col << "_" << row;
}

TEST(TaskFile, AGridComesBackCellForCellWithQuotesEqualsSignsAndItsHeader) {
  const ZmGridModel table = TableWithAwkwardCells();
  TaskDocument written;
  written.SetGrid(kTaskGridName, TaskGridOf(table));
  const std::string text = written.Text();
  // Key 1_1 is column kColNumberP, row 1: keys are column first. The quote is written in an
  // escaped form, so no literal double quote appears anywhere in the text.
  EXPECT_NE(text.find("1_1=say %%%034hi%%%034\n"), std::string::npos) << text;
  EXPECT_EQ(text.find('"'), std::string::npos) << text;

  const TaskDocument read(text);
  const TaskDocument::GridRead grid = read.Grid(kTaskGridName);
  ASSERT_TRUE(grid.grid);
  // A grid written by Text() is read back through the fast path.
  EXPECT_TRUE(grid.grid->fastPath);
  ZmGridModel restored(3, 9);  // other counts and stale content are replaced
  restored.SetCell(2, 7, "stale");
  ApplyTaskGrid(*grid.grid, restored);
  ExpectSameCells(table, restored);
}

// GridMatches compares against the lines that the given grid would be written as, not against the
// cells one by one.
TEST(TaskFile, GridComparisonFollowsTheLinesAsWritten) {
  ZmGridModel table = TableWithAwkwardCells();
  TaskDocument file;
  file.SetGrid(kTaskGridName, TaskGridOf(table));
  EXPECT_TRUE(file.GridMatches(kTaskGridName, TaskGridOf(table)));

  // A change of one digit in one cell is enough to break the match.
  table.SetCell(kColXp, 1, "5512345,13");
  EXPECT_FALSE(file.GridMatches(kTaskGridName, TaskGridOf(table)));
  table.SetCell(kColXp, 1, "5512345,12");
  // The lines after the last non-empty cell are not looked at.
  table.SetCell(kColResidualXY, 3, "");
  EXPECT_TRUE(file.GridMatches(kTaskGridName, TaskGridOf(table)));
  // Five rows change the RowCount header line, so the match fails even though the added row is
  // empty.
  table.SetRowCount(5);
  EXPECT_FALSE(file.GridMatches(kTaskGridName, TaskGridOf(table)));
}

// Both files hold the same set-up in Windows-1250 with CRLF line ends. By the check further down,
// only points-1250.tra is read through the fast path, and both must give the same cells.
TEST(TaskFile, AHandWrittenWindows1250TaskWithCrLfGivesItsSetUpAndTable) {
  for (const char* name : {"points-1250.tra", "points-1250-slow.tra"}) {
    SCOPED_TRACE(name);
    const TaskFileRead file = ReadTaskFile((kTasks / name).string(), kTaskGridName);
    ASSERT_TRUE(file.document);
    const TaskSetUpRead read = ReadTaskSetUp(*file.document, name);
    ASSERT_TRUE(read.setUp);
    const TaskSetUp& setUp = *read.setUp;
    EXPECT_EQ(setUp.settings.kind, kKindAffine);
    EXPECT_EQ(setUp.settings.sourceName, "1965/1");
    EXPECT_EQ(setUp.settings.targetName, "1992");
    EXPECT_FALSE(setUp.settings.hausbrandt);
    ASSERT_TRUE(setUp.grid);
    EXPECT_EQ(setUp.grid->fastPath, std::string(name) == "points-1250.tra");
    ZmGridModel table = MakeCalGrd();
    ApplyTaskGrid(*setUp.grid, table);
    EXPECT_EQ(table.RowCount(), 5);
    // Row 0 is the header row, and its text keeps its inner spaces as written.
    EXPECT_EQ(table.Cell(kColXp, 0), "f3   Xp");
    EXPECT_EQ(table.Cell(kColNumberP, 1), "Kraków-1");
    EXPECT_EQ(table.Cell(kColNumberP, 2), "Łódź \"stary\"");
    EXPECT_EQ(table.Cell(kColYw, 3), "2550,00");
    // RowCount is 5, so row 4 exists but has no content.
    EXPECT_TRUE(table.IsRowEmpty(4));
  }
}

// The projection radio button gives between-systems whatever the combo box holds. With the points
// button set, combo index 3 gives bicubic, while 7 and -1 fall back to Helmert. With neither
// button set, the kind is between-systems.
TEST(TaskFile, TheModeFollowsTheRadioButtonsAndAMethodOutsideTheListKeepsTheFirst) {
  struct Case {
    const char* text;
    int kind;
  };
  const Case cases[] = {
      {"[TRadioButton]\nRadioButtonTtProj=1\nRadioButtonTtPoints=0\n[TComboBox]\nComboBoxTransMet=3\n",
       kKindBetweenSystems},
      {"[TRadioButton]\nRadioButtonTtProj=0\nRadioButtonTtPoints=1\n[TComboBox]\nComboBoxTransMet=3\n",
       kKindBicubic},
      {"[TRadioButton]\nRadioButtonTtPoints=1\n[TComboBox]\nComboBoxTransMet=7\n", kKindHelmert},
      {"[TRadioButton]\nRadioButtonTtPoints=1\n[TComboBox]\nComboBoxTransMet=-1\n", kKindHelmert},
      {"[TRadioButton]\nRadioButtonTtProj=0\nRadioButtonTtPoints=0\n", kKindBetweenSystems},
  };
  for (const Case& c : cases) {
    const TaskSetUpRead read = ReadTaskSetUp(TaskDocument(c.text), "t.tra");
    ASSERT_TRUE(read.setUp) << c.text;
    EXPECT_EQ(read.setUp->settings.kind, c.kind) << c.text;
  }
}

// The old file starts with a comment line and uses CRLF line ends; the rewritten file uses LF
// only. The comment line and the unknown [Mine] section survive, and in [TCheckBox] only the
// changed key differs while Other=5 stays.
TEST(TaskFile, WritingOverAFileKeepsItsOtherSectionsAndMovesTheGridToTheEnd) {
  const auto file = WriteFile(MakeScratchFolder("task") / "t.tra",
                              "; notes of the surveyor\r\n"
                              "[CalGrd]\r\nRowCount=2\r\nColCount=10\r\n1_1=old\r\n"
                              "[Mine]\r\nkeep=this\r\n"
                              "[TCheckBox]\r\nCheckBoxHausbrandt=0\r\nOther=5\r\n");
  TaskDocument document = TaskDocumentToUpdate(file.string());
  document.SetGrid(kTaskGridName, TaskGridOf(TableWithAwkwardCells()));
  document.SetValue(kTaskCheckBoxSection, "CheckBoxHausbrandt", "1");
  ASSERT_TRUE(WriteTaskFile(file.string(), document));

  const std::string text = ReadFile(file);
  EXPECT_EQ(text.find("old"), std::string::npos) << text;
  EXPECT_NE(text.find("; notes of the surveyor\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Mine]\nkeep=this\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[TCheckBox]\nCheckBoxHausbrandt=1\nOther=5\n"), std::string::npos) << text;
  // The new header counts four rows, replacing the old RowCount=2 block and its cell.
  const std::size_t grid = text.find("[CalGrd]\nRowCount=4\nColCount=10\n0_0=");
  ASSERT_NE(grid, std::string::npos) << text;
  // None of the grid's cells contains '[', so any later '[' would start another section.
  EXPECT_EQ(text.find('[', grid + 1), std::string::npos) << "the grid is the last block";
  EXPECT_TRUE(text.ends_with("9_3=last\n")) << text;
  // No file with a .tmp suffix may be left beside the task file after a write.
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

// Every bad file must give a problem whose data is the file's path, and whose translated message
// has a %s slot to show that path.
TEST(TaskFile, BadFilesAreNamedNeverTaken) {
  const auto folder = MakeScratchFolder("bad");
  // The rows case declares 30002 rows and fills 30001 of them; it must be reported as too large.
  std::string rows = "[CalGrd]\nRowCount=30002\nColCount=10\n";
  for (int row = 1; row <= 30001; ++row) rows += "1_" + std::to_string(row) + "=" + std::to_string(row) + "\n";
  std::string garbage;
  // 4096 bytes from a fixed formula, so the same garbage is written on every run.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
  struct Case {
    const char* name;
    std::string bytes;
    const char* key;
  };
  // cell-slow.tra is cell.tra with ColCount before RowCount, so the too-long cell is also caught
  // on the slow reading.
  const Case cases[] = {
      {"empty.tra", "", kTaskNotATaskKey},
      {"garbage.tra", garbage, kTaskNotATaskKey},
      {"csv.tra", "Numer p.;Xp;Yp\n1;2;3\n", kTaskNotATaskKey},
      {"rows.tra", rows, kTaskGridTooLargeKey},
      {"columns.tra", "[CalGrd]\nRowCount=3\nColCount=100000000\n", kTaskGridTooLargeKey},
      {"cell.tra", "[CalGrd]\nRowCount=3\nColCount=10\n1_1=" + std::string(1 << 20, 'x') + "\n",
       kTaskCellTooLongKey},
      {"cell-slow.tra", "[CalGrd]\nColCount=10\nRowCount=3\n1_1=" + std::string(1 << 20, 'x') + "\n",
       kTaskCellTooLongKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFile(folder / c.name, c.bytes).string();
    const TaskFileRead file = ReadTaskFile(path, kTaskGridName);
    std::optional<TaskProblem> problem = file.problem;
    // The document exists only when ReadTaskFile reported no problem, so the set-up reader runs on
    // it just then.
    if (!problem) problem = ReadTaskSetUp(*file.document, path).problem;
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->key, c.key);
    EXPECT_EQ(problem->data, path);
    EXPECT_NE(TranslateMessage(problem->key).find("%s"), std::string::npos);
  }
  // A path that was never written gives the unreadable key, not the not-a-task key.
  const TaskFileRead missing = ReadTaskFile((folder / "none.tra").string(), kTaskGridName);
  ASSERT_TRUE(missing.problem);
  EXPECT_EQ(missing.problem->key, kTaskUnreadableKey);
}

// A grid section whose RowCount is missing, empty or not a number gives neither a grid nor a
// problem, so the caller keeps its table.
TEST(TaskFile, AGridWithoutACountLeavesTheTableAsItIs) {
  for (const char* text : {"[CalGrd]\nColCount=10\n1_1=x\n[Projections]\n1=1992\n",
                           "[CalGrd]\nRowCount=\nColCount=10\n1_1=x\n[Projections]\n1=1992\n",
                           "[CalGrd]\nRowCount=many\n1_1=x\n[Projections]\n1=1992\n"}) {
    const TaskDocument::GridRead read = TaskDocument(text).Grid(kTaskGridName);
    EXPECT_FALSE(read.grid) << text;
    EXPECT_FALSE(read.problem) << text;
  }
}

}  // namespace
}  // namespace velmora::test
