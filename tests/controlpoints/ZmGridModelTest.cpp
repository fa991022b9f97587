/*
 * Exercises the grid model behind the control-point table: five-character type codes in header
 * cells and the text they make cells show, row marks that travel with inserted and deleted rows,
 * row deletion with and without a changing row count, CSV import and export, and the calls an
 * observer receives. Cells are addressed column first, then row, with row 0 as the header. Most
 * tests start from MakeCalGrd or from NumberedTable, which puts "P<r>" in column 1 so that moved
 * rows can be recognised, and then compare whole rows through RowText.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "controlpoints/ControlPointTable.h"
#include "controlpoints/ZmGridModel.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

// Cells of columns 1..last of a data row, joined by "|" for compact checks.
std::string RowText(const ZmGridModel& table, int row) {
  std::string text;
  // Starting at column 1 leaves column 0 out, so a CalGrd row of nine cells gives eight bars, and
  // "P2||||||||" is a row with only its number set.
  for (int col = 1; col < table.ColCount(); ++col) {
    if (col > 1) text += '|';
    text += table.Cell(col, row);
  }
  return text;
}

// A CalGrd with numbered rows: row r has "P<r>" in column 1.
ZmGridModel NumberedTable(int dataRows) {
  ZmGridModel table = MakeCalGrd();
  // The row count includes header row 0, hence dataRows + 1.
  table.SetRowCount(dataRows + 1);
  for (int row = 1; row <= dataRows; ++row) table.SetCell(kColNumberP, row, "P" + std::to_string(row));
  return table;
}

TEST(ZmGridModel, CalGrdSetUp) {
  const ZmGridModel table = MakeCalGrd();
  // A new CalGrd has ten columns and two rows: the header and one empty data row.
  EXPECT_EQ(table.ColCount(), 10);
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_TRUE(table.RowIndexDisplay);
  // Cell returns the header with its five-character code, while GetDisplayText returns only the
  // caption after it.
  EXPECT_EQ(table.Cell(2, 0), "f3   Xp");
  EXPECT_EQ(table.GetDisplayText(2, 0), "Xp");
  EXPECT_EQ(table.GetDisplayText(9, 0), "odch. XY");
  EXPECT_EQ(table.Alignment(1), CellAlignment::Left);
  EXPECT_EQ(table.Alignment(2), CellAlignment::Right);
}

TEST(ZmGridModel, ShortHeaderCellsGetTextCode) {
  // Four columns and two rows: the header and one data row.
  ZmGridModel table(4, 2);
  table.SetHeaderRow({"Nr", "f2  cWartość", "", "Błąd"});
  // A caption shorter than a code gets "t" and four spaces put in front, while "f2  c" is kept as
  // a code and its fifth letter centres column 1.
  EXPECT_EQ(table.Cell(0, 0), "t    Nr");
  EXPECT_EQ(table.GetDisplayText(0, 0), "Nr");
  EXPECT_EQ(table.Alignment(1), CellAlignment::Center);
  // An empty header also gets the text code, so the cell holds the code alone.
  EXPECT_EQ(table.Cell(2, 0), "t    ");
  // Four characters, though six bytes: a caption, not a code.
  EXPECT_EQ(table.GetDisplayText(3, 0), "Błąd");
}

TEST(ZmGridModel, DisplayTextByFormatCode) {
  struct Case { const char* header; const char* cell; const char* shown; };
  // The cases show that a comma is read as the decimal separator, that a negative value rounding
  // to zero loses its sign, and that an empty cell stays empty under any code.
  const Case cases[] = {
      {"f3   X", "5512345,1204", "5512345.120"},
      {"f3   X", "1.0005", "1.000"},  // binary 1.0005 lies below the half
      {"f3   X", "-0,0004", "0.000"},
      {"f0   X", "12.5", "12"},
      {"X2   X", "abc", "0.00"},       // unparsable text shows the value ParseNumber gives
      {"f9   X", "5762899.772123456", "5762899.772123460"},  // 15 significant digits
      {"i    N", "2.5", "2"},          // whole number, half to even
      {"i    N", "3.5", "4"},
      {"t   lNazwa", "a;b 1,5", "a;b 1,5"},
      {"q   lNazwa", " 7", " 7"},       // unknown type letters are text
      {"fx   X", "1.5", "1.5"},         // no digit for the decimals: shown as typed
      {"f3   X", "", ""},
  };
  // Each case builds a fresh one-column table, so only its header code decides how the cell in row
  // 1 is shown.
  for (const auto& c : cases) {
    ZmGridModel table(1, 2);
    table.SetHeaderRow({c.header});
    table.SetCell(0, 1, c.cell);
    EXPECT_EQ(table.GetDisplayText(0, 1), c.shown) << c.header << " " << c.cell;
  }
}

TEST(ZmGridModel, EditedCellIsNormalisedOnLeaveOnlyWithZ) {
  ZmGridModel table(2, 2);
  table.SetHeaderRow({"f2z  A", "f2   B"});
  table.SetCell(0, 1, "1,234");
  table.SetCell(1, 1, "1,234");
  // SetLastEditedCell names the cell that LeaveEditedCell then rewrites; the "z" in "f2z" turns
  // "1,234" into its display form "1.23", while column 1, without it, keeps what was typed.
  table.SetLastEditedCell(0, 1);
  table.LeaveEditedCell();
  table.SetLastEditedCell(1, 1);
  table.LeaveEditedCell();
  EXPECT_EQ(table.Cell(0, 1), "1.23");
  EXPECT_EQ(table.Cell(1, 1), "1,234");
}

TEST(ZmGridModel, MarksMoveWithTheirRows) {
  ZmGridModel table = NumberedTable(4);
  table.MarkRow(2);
  table.MarkRow(4);
  table.SetRow(1);
  // InsertRow puts an empty row at the current row, row 1, and pushes every row down one, so the
  // marks on 2 and 4 must move to 3 and 5.
  table.InsertRow();  // P1..P4 are now rows 2..5
  EXPECT_TRUE(table.IsMarked(3));
  EXPECT_TRUE(table.IsMarked(5));
  EXPECT_EQ(table.Cell(kColNumberP, 3), "P2");
  table.SetRow(2);
  table.DeleteRow();  // P1 goes; P2 is row 2 again
  EXPECT_TRUE(table.IsMarked(2));
  EXPECT_EQ(table.Cell(kColNumberP, 2), "P2");
  // The table now holds an empty row 1 followed by P2, P3 and P4, with P2 and P4 still marked.
  EXPECT_EQ(table.MarkedCount(), 2);
  // Inverting moves the marks to rows 1 and 3, again two.
  table.InvertMarks();
  EXPECT_EQ(table.MarkedCount(), 2);
  EXPECT_TRUE(table.IsMarked(1));
  table.MarkAll();
  EXPECT_EQ(table.MarkedCount(), 4);
  table.UnmarkAll();
  EXPECT_EQ(table.MarkedCount(), 0);
  table.SetRow(3);
  // ToggleMark(-1) acts on the current row, row 3 here.
  table.ToggleMark(-1);
  EXPECT_TRUE(table.IsMarked(3));
  // ClearRow empties the current row and drops its mark as well.
  table.ClearRow();
  EXPECT_FALSE(table.IsMarked(3));
  EXPECT_TRUE(table.IsRowEmpty(3));
}

TEST(ZmGridModel, ToggleMarkAndAdvanceStaysOnTheLastRow) {
  ZmGridModel table = NumberedTable(2);
  table.SetRow(1);
  // The first call marks row 1 and moves to 2; the second marks row 2 but, with no row after it,
  // leaves the current row at 2.
  table.ToggleMarkAndAdvance();
  EXPECT_EQ(table.Row(), 2);
  table.ToggleMarkAndAdvance();
  EXPECT_EQ(table.Row(), 2);
  EXPECT_EQ(table.MarkedCount(), 2);
}

TEST(ZmGridModel, DeleteRow) {
  ZmGridModel single = NumberedTable(1);
  single.MarkRow(1);
  int deletions = 0;
  single.OnDelRow = [&] { ++deletions; };
  // With a single data row, DeleteRow cannot remove it: the row is emptied and unmarked, the count
  // stays 2 and OnDelRow is not called.
  single.DeleteRow();
  EXPECT_EQ(single.RowCount(), 2);
  EXPECT_TRUE(single.IsRowEmpty(1));
  EXPECT_FALSE(single.IsMarked(1));
  EXPECT_EQ(deletions, 0);

  ZmGridModel table = NumberedTable(3);
  table.OnDelRow = [&] { ++deletions; };
  table.SetRow(3);
  // Deleting the last of three data rows removes it, calls OnDelRow once and pulls the current row
  // back to the new last row.
  table.DeleteRow();
  EXPECT_EQ(table.RowCount(), 3);
  EXPECT_EQ(table.Row(), 2);  // the current row was beyond the last
  EXPECT_EQ(deletions, 1);
}

TEST(ZmGridModel, FixedRowCountKeepsTheRowsOnInsertAndDelete) {
  ZmGridModel table = NumberedTable(3);
  // With RowCountChanging false the row count is fixed: InsertRow leaves row 2 as it was,
  // DeleteRow only empties the row and drops its mark, and neither calls OnInsRow or OnDelRow.
  table.RowCountChanging = false;
  int events = 0;
  table.OnDelRow = [&] { ++events; };
  table.OnInsRow = [&] { ++events; };
  table.SetRow(2);
  table.InsertRow();
  EXPECT_EQ(RowText(table, 2), "P2||||||||");
  table.MarkRow(2);
  table.DeleteRow();  // only empties the row
  EXPECT_EQ(table.RowCount(), 4);
  EXPECT_TRUE(table.IsRowEmpty(2));
  EXPECT_FALSE(table.IsMarked(2));
  EXPECT_EQ(RowText(table, 3), "P3||||||||");
  EXPECT_EQ(events, 0);
}

TEST(ZmGridModel, DeleteMarkedRows) {
  ZmGridModel all = NumberedTable(5);
  all.MarkAll();
  // When every row is marked, one empty, unmarked row is left.
  all.DeleteMarkedRows();
  EXPECT_EQ(all.RowCount(), 2);
  EXPECT_TRUE(all.IsRowEmpty(1));
  EXPECT_EQ(all.MarkedCount(), 0);

  ZmGridModel some = NumberedTable(5);
  some.MarkRow(1);
  some.MarkRow(3);
  some.MarkRow(5);
  int deletions = 0;
  some.OnDelRow = [&] { ++deletions; };
  // Rows 1, 3 and 5 go with one OnDelRow call each, leaving P2 and P4 and the current row at 1.
  some.DeleteMarkedRows();
  ASSERT_EQ(some.RowCount(), 3);
  EXPECT_EQ(some.Cell(kColNumberP, 1), "P2");
  EXPECT_EQ(some.Cell(kColNumberP, 2), "P4");
  EXPECT_EQ(some.MarkedCount(), 0);
  EXPECT_EQ(some.Row(), 1);
  EXPECT_EQ(deletions, 3);

  // Marked rows after the unmarked ones: the current row ends on the last row.
  ZmGridModel tail = NumberedTable(4);
  tail.MarkRow(3);
  tail.MarkRow(4);
  tail.OnDelRow = [&] { ++deletions; };
  // P1 and P2 remain, the current row is the last of them, and the two deletions raise the count
  // to 5.
  tail.DeleteMarkedRows();
  EXPECT_EQ(RowText(tail, 2), "P2||||||||");
  EXPECT_EQ(tail.Row(), 2);
  EXPECT_EQ(deletions, 5);

  all.OnDelRow = [&] { ++deletions; };
  // SetRowCount(4) gives three data rows; with all marked, two are removed with a call each and
  // the third is only emptied, without one, so the count goes from 5 to 7.
  all.SetRowCount(4);
  all.MarkAll();
  all.DeleteMarkedRows();
  EXPECT_EQ(deletions, 7) << "the last row is only emptied";
}

TEST(ZmGridModel, GoToFirstFreeRow) {
  ZmGridModel table = NumberedTable(2);
  table.SetRowCount(5);  // rows 3 and 4 empty
  EXPECT_TRUE(table.GoToFirstFreeRow(false));
  EXPECT_EQ(table.Row(), 3);
  table.SetCell(kColXp, 4, "1");  // the last row is used
  // Row 3 is still empty, yet once row 4 is used the call fails: a free row must lie after the
  // last used row, not merely be empty.
  EXPECT_FALSE(table.GoToFirstFreeRow(false));
  // With true a row is appended when none is free, so the count grows to 6 and row 5 becomes
  // current.
  EXPECT_TRUE(table.GoToFirstFreeRow(true));
  EXPECT_EQ(table.RowCount(), 6);
  EXPECT_EQ(table.Row(), 5);
  table.SetCell(kColRowNumber, 5, "5");  // column 0 does not count with row numbers
  EXPECT_TRUE(table.GoToFirstFreeRow(false));
  EXPECT_EQ(table.Row(), 5);
}

TEST(ZmGridModel, ClearAllLeavesOneEmptyRow) {
  ZmGridModel table = NumberedTable(4);
  table.MarkRow(1);
  // ClearAll drops the rows and the marks but keeps the header codes.
  table.ClearAll();
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_TRUE(table.IsRowEmpty(1));
  EXPECT_FALSE(table.IsMarked(1));
  EXPECT_EQ(table.GetDisplayText(2, 0), "Xp");
}

TEST(ZmGridModel, AddPointPairAndSwap) {
  ZmGridModel table = MakeCalGrd();
  table.SetCell(kColNumberP, 1, "101");
  // Row 1 counts as used through its number, so AddPointPair writes into row 2, rounding every
  // coordinate to three decimals.
  AddPointPair(table, 5512345.12345, 4567890.5, 512345.1, -0.0004);
  EXPECT_EQ(RowText(table, 2), "|5512345.123|4567890.500||512345.100|0.000|||");
  table.SetCell(kColNumberW, 2, "W");
  table.SetCell(kColResidualX, 2, "0.001");
  // The swap exchanges columns 1 to 3 with 4 to 6 in every row, numbers included, and leaves the
  // residuals in columns 7 to 9 where they were.
  SwapSourceAndTarget(table);
  EXPECT_EQ(RowText(table, 2), "W|512345.100|0.000||5512345.123|4567890.500|0.001||");
  EXPECT_EQ(RowText(table, 1), "|||101|||||");
}

TEST(ZmGridModel, ControlPointWindowAroundRowOne) {
  ZmGridModel table = MakeCalGrd();
  AddPointPair(table, 5512345.5, 4567890, 0, 0);
  AddPointPair(table, 1, 2, 3, 4);
  // The window is centred on row 1's source point and reaches 10000 each way, e.g. 5512345.5 -
  // 10000 = 5502345.5; row 2 plays no part.
  const ExtentWindow window = ControlPointExtentWindow(table);
  EXPECT_EQ(window.xmin, 5502345.5);
  EXPECT_EQ(window.ymin, 4557890);
  EXPECT_EQ(window.xmax, 5522345.5);
  EXPECT_EQ(window.ymax, 4577890);
}

TEST(ZmGridModel, CsvImportCases) {
  struct Case { const char* name; const char* file; std::vector<std::string> rows; };
  const Case cases[] = {
      {"empty field", "h\na;;b\n", {"a||b||||||"}},
      {"runs of separators", "h\n;;;x;;\n", {"|||x|||||"}},
      {"tab separated", "h\tk\n1\t2,5\t\t4\r\n", {"1|2,5||4|||||"}},
      {"quoted comma", "h\n\"a,b\",c;d\n", {"a,b|c|d||||||"}},
      {"comma without quotes", "h\na,b;c\n", {"a,b|c|||||||"}},
      {"escaped separator", "h\nx|y;_\n", {"x;y||||||||"}},
      {"empty lines skipped", "h\n\n1\n\n2\n", {"1||||||||", "2||||||||"}},
      {"fields beyond the last column", "h\n1;2;3;4;5;6;7;8;9;10;11\n", {"1|2|3|4|5|6|7|8|9"}},
      {"header only", "Numer;Xp\n", {"||||||||"}},
      {"empty file", "", {"||||||||"}},
  };
  for (const auto& c : cases) {
    ZmGridModel table = NumberedTable(3);
    table.MarkRow(1);
    // The third argument true replaces the rows, so the numbered rows and the mark on row 1 must
    // be gone; the first line is skipped as a header, fields fill columns 1 to 9, and even an
    // empty or header-only file leaves one empty data row.
    EXPECT_TRUE(table.ImportCsvText(c.file, false, true)) << c.name;
    ASSERT_EQ(table.RowCount(), static_cast<int>(c.rows.size()) + 1) << c.name;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(RowText(table, static_cast<int>(i) + 1), c.rows[i]) << c.name;
    }
    EXPECT_EQ(table.MarkedCount(), 0) << c.name;
    EXPECT_EQ(table.GetDisplayText(2, 0), "Xp") << c.name;  // the header stays
  }
}

TEST(ZmGridModel, CsvImportOfBinaryGarbageKeepsTheTableWhole) {
  std::string garbage;
  // A fixed seed keeps the 5000 random bytes the same on every run.
  std::mt19937 random(13);
  for (int i = 0; i < 5000; ++i) garbage += static_cast<char>(random() % 256);
  const auto file = test::WriteFile(test::MakeScratchFolder("garbage") / "garbage.csv", garbage);
  ZmGridModel table = NumberedTable(3);
  EXPECT_TRUE(table.ImportCsv(file, false, true));
  EXPECT_GE(table.RowCount(), 2);
  EXPECT_EQ(table.ColCount(), kCalGrdColumnCount);
  EXPECT_EQ(table.GetDisplayText(kColXp, 0), "Xp");
  // Formatting every cell once checks that display copes with whatever text the import stored.
  for (int row = 1; row < table.RowCount(); ++row)
    for (int col = 0; col < table.ColCount(); ++col) (void)table.GetDisplayText(col, row);
  EXPECT_NE(table.ExportCsvText(true, false), "");
}

TEST(ZmGridModel, CsvImportGrowsByFortyAndTrims) {
  std::string file = "header\n";
  for (int i = 1; i <= 85; ++i) file += std::to_string(i) + ";1;2\n";
  ZmGridModel table = MakeCalGrd();
  // 85 data lines must end in exactly 86 rows, with no empty rows left over from growing the
  // table.
  EXPECT_TRUE(table.ImportCsvText(file, false, true));
  EXPECT_EQ(table.RowCount(), 86);
  EXPECT_EQ(table.Cell(kColNumberP, 85), "85");
}

TEST(ZmGridModel, CsvImportAppendsAfterTheLastUsedRow) {
  ZmGridModel table = NumberedTable(2);
  table.SetRowCount(6);
  // The third argument false appends: N1 and N2 go into rows 3 and 4 after P2, and the unused row
  // 5 is trimmed away, leaving five rows.
  EXPECT_TRUE(table.ImportCsvText("h\nN1\nN2\n", false, false));
  ASSERT_EQ(table.RowCount(), 5);
  EXPECT_EQ(table.Cell(kColNumberP, 2), "P2");
  EXPECT_EQ(table.Cell(kColNumberP, 4), "N2");
}

TEST(ZmGridModel, CsvImportHeaderIntoRow0SetsTheColumns) {
  ZmGridModel table(4, 2);
  // The second argument true takes the first line as header codes: the table narrows to the two
  // fields, and "f2" makes the imported 2 show as "2.00".
  EXPECT_TRUE(table.ImportCsvText("t    A;f2   B\n1;2\n", true, true));
  EXPECT_EQ(table.ColCount(), 2);
  EXPECT_EQ(table.GetDisplayText(1, 0), "B");
  EXPECT_EQ(table.GetDisplayText(1, 1), "2.00");
}

TEST(ZmGridModel, CsvRoundTripThroughAFile) {
  ZmGridModel table = NumberedTable(3);
  table.SetCell(kColXp, 1, "5512345,12");
  table.SetCell(kColNumberW, 2, "a;b");
  table.SetCell(kColYw, 3, "x|");  // a "|" typed by the user comes back as ";"
  table.MarkRow(2);
  const auto path = test::MakeScratchFolder("csv") / "punkty.csv";
  // These arguments write the header captions without their codes; column 0 is not written, so
  // each line has nine fields.
  ASSERT_TRUE(table.ExportCsv(path, true, false));
  const std::string written = test::ReadFile(path);
  EXPECT_EQ(written.substr(0, written.find('\n')),
            "Numer p.;Xp;Yp;Numer w.;Xw;Yw;odch. X;odch. Y;odch. XY");
  // The ";" inside a cell is written as "|" so that it cannot split the field, and the mark on row
  // 2 is not written at all.
  EXPECT_NE(written.find("P2;;;a|b;;;;;\n"), std::string::npos);

  ZmGridModel back = MakeCalGrd();
  ASSERT_TRUE(back.ImportCsv(path, false, true));
  ASSERT_EQ(back.RowCount(), 4);
  // Only rows 1 and 2 are compared, since row 3's "|" comes back as ";".
  for (int row = 1; row <= 2; ++row) EXPECT_EQ(RowText(back, row), RowText(table, row));
  EXPECT_EQ(back.Cell(kColYw, 3), "x;");
  EXPECT_EQ(back.MarkedCount(), 0);
}

TEST(ZmGridModel, CsvExportKeepsCodesOnRequestAndFailsCleanly) {
  ZmGridModel table = MakeCalGrd();
  // The first argument writes the header line and the second keeps its codes; with neither, only
  // the one empty data row is written, as eight separators.
  EXPECT_EQ(table.ExportCsvText(true, true).substr(0, 14), "t   lNumer p.;");
  EXPECT_EQ(table.ExportCsvText(false, false), ";;;;;;;;\n");
  const auto folder = test::MakeScratchFolder("csv");
  EXPECT_FALSE(table.ExportCsv(folder / "missing" / "x.csv", true, false));
  EXPECT_FALSE(table.ImportCsv(folder / "missing.csv", false, true));
  ZmGridModel single(1, 2);
  // With RowIndexDisplay set, the only column is column 0, which export leaves out, and the export
  // is expected to fail.
  single.RowIndexDisplay = true;
  EXPECT_FALSE(single.ExportCsv(folder / "one.csv", true, false));
}

TEST(ZmGridModel, ImportReadsWindows1250) {
  const auto path = test::WriteFile(test::MakeScratchFolder("csv") / "cp1250.csv",
                                    "h\n\xA3\xF3\x64\x9F;1\n");  // "Łódź" in Windows-1250
  ZmGridModel table = MakeCalGrd();
  ASSERT_TRUE(table.ImportCsv(path, false, true));
  // The file's bytes are converted on reading, so the cell equals the literal written in the test.
  EXPECT_EQ(table.Cell(kColNumberP, 1), "Łódź");
}

struct RecordingObserver : ZmGridObserver {
  // Each callback is stored as one line of text so that a whole sequence can be compared at once;
  // MarksChanged keeps only its first row.
  std::vector<std::string> events;
  void BeginReset() override { events.push_back("reset"); }
  void EndReset() override { events.push_back("/reset"); }
  void BeginInsertRows(int first, int last) override {
    events.push_back("insert " + std::to_string(first) + "-" + std::to_string(last));
  }
  void EndInsertRows() override { events.push_back("/insert"); }
  void BeginRemoveRows(int first, int last) override {
    events.push_back("remove " + std::to_string(first) + "-" + std::to_string(last));
  }
  void EndRemoveRows() override { events.push_back("/remove"); }
  void CellsChanged(int c0, int r0, int c1, int r1) override {
    events.push_back("cells " + std::to_string(c0) + "," + std::to_string(r0) + "-" +
                     std::to_string(c1) + "," + std::to_string(r1));
  }
  void MarksChanged(int first, int) override { events.push_back("mark " + std::to_string(first)); }
};

TEST(ZmGridModel, ObserverSeesBracketedChanges) {
  ZmGridModel table = NumberedTable(2);
  RecordingObserver observer;
  table.SetObserver(&observer);
  table.MarkRow(1);
  table.SetRow(1);
  table.InsertRow();
  table.SetCell(kColXp, 1, "1");
  table.SetRow(2);
  table.DeleteRow();
  // MarkRow reports the mark, InsertRow brackets its row, SetCell reports one cell (column 2, row
  // 1), and DeleteRow of row 2 first reports its ten cells cleared and its mark dropped, then
  // brackets the removal.
  const std::vector<std::string> expected = {
      "mark 1", "insert 1-1", "/insert", "cells 2,1-2,1",
      "cells 0,2-9,2", "mark 2", "remove 2-2", "/remove"};
  EXPECT_EQ(observer.events, expected);
  observer.events.clear();
  // A whole import is reported as one reset bracket, with no calls per row.
  table.ImportCsvText("h\n1\n", false, true);
  EXPECT_EQ(observer.events, (std::vector<std::string>{"reset", "/reset"}));
}

}  // namespace
}  // namespace velmora
