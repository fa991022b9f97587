#pragma once
// The data of a TZmGrid: a matrix of text cells whose row 0 is the header,
// header format codes that decide how a column's numbers are shown, row marks
// kept apart from the texts, row operations and CSV import and export. It has
// no user interface: the desktop table widget shows it through an adapter that
// listens to the ZmGridObserver notifications.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

// Length of the format code in front of a header caption.
inline constexpr int kFormatCodeLength = 5;
// Rows added at once while a CSV file is read.
inline constexpr int kImportRowGrowth = 40;
// Significant digits of a number shown in a number column.
inline constexpr int kDisplayDigits = 15;

enum class CellAlignment { Left, Center, Right };

// The header format code of a column, "f3  r" and the like.
struct ColumnFormat {
  char type = 't';          // 't' text, 'f' 'X' 'Y' 'Z' 'x' 'y' 'z' number, 'i' whole number
  int decimals = -1;        // position 2 as a digit, -1 when it is not a digit
  bool normalizeOnLeave = false;  // position 3 is "z"
  CellAlignment alignment = CellAlignment::Right;  // position 5: "l", "c", else right
  bool IsNumber() const;
  bool IsWholeNumber() const { return type == 'i'; }
};

ColumnFormat ParseColumnFormat(const std::string& headerCell);

// Notifications for a view. Begin/End pairs bracket structural changes, as a
// Qt item model needs them; rows are grid rows (0 = header).
class ZmGridObserver {
 public:
  virtual ~ZmGridObserver() = default;
  virtual void BeginReset() {}
  virtual void EndReset() {}
  virtual void BeginInsertRows(int /*first*/, int /*last*/) {}
  virtual void EndInsertRows() {}
  virtual void BeginRemoveRows(int /*first*/, int /*last*/) {}
  virtual void EndRemoveRows() {}
  virtual void CellsChanged(int /*firstCol*/, int /*firstRow*/, int /*lastCol*/, int /*lastRow*/) {}
  virtual void MarksChanged(int /*firstRow*/, int /*lastRow*/) {}
  virtual void CurrentChanged(int /*col*/, int /*row*/) {}
};

class ZmGridModel {
 public:
  // colCount columns and rowCount rows (header included; at least 1 column, 2 rows).
  ZmGridModel(int colCount, int rowCount);

  void SetObserver(ZmGridObserver* observer) { observer_ = observer; }

  int ColCount() const { return colCount_; }
  int RowCount() const { return static_cast<int>(cells_.size()); }
  // Resizing keeps existing cells; new cells are empty, removed rows lose their marks.
  void SetColCount(int count);
  void SetRowCount(int count);

  // Cell text; empty outside the grid. Writing outside the grid is ignored.
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, const std::string& text);

  // The header row, one entry per column: format code and caption. Entries
  // shorter than six characters get "t" and four spaces in front.
  std::vector<std::string> HeaderRow() const;
  void SetHeaderRow(const std::vector<std::string>& header);
  ColumnFormat Format(int col) const;
  // Alignment of the data cells of a column (left when the header cannot be read).
  CellAlignment Alignment(int col) const;

  bool RowCountChanging = true;
  bool RowIndexDisplay = false;
  unsigned char RowSelectionDisplayMode = 0;
  std::function<void()> OnInsRow;
  std::function<void()> OnDelRow;

  // The current cell (the grid's Row and Col); the current row is never the header.
  int Row() const { return row_; }
  int Col() const { return col_; }
  void SetCurrent(int col, int row);
  void SetRow(int row) { SetCurrent(col_, row); }

  // The text a cell shows: the caption for the header; for number columns the
  // value with the column's decimals ("." as decimal mark), for "i" columns the
  // value rounded half to even, text as it is otherwise.
  std::string GetDisplayText(int col, int row) const;

  // True when every cell of the row is empty (column 0 is not looked at with
  // RowIndexDisplay).
  bool IsRowEmpty(int row) const;

  // Marks; row -1 is the current row. MarkAll/UnmarkAll/InvertMarks act on rows 1..last.
  bool IsMarked(int row) const;
  void MarkRow(int row);
  void UnmarkRow(int row);
  void ToggleMark(int row);
  void MarkAll();
  void UnmarkAll();
  void InvertMarks();
  int MarkedCount() const;
  // "Zaznacz punkt" / F5: toggles the current row's mark and moves to the next
  // row unless the current row is the last one.
  void ToggleMarkAndAdvance();

  // Row operations on the current row.
  void ClearRow();
  void DeleteRow();
  void InsertRow();
  // Appends an empty row (down arrow or Enter on the last row).
  void AppendRow();
  // Empties rows 1..last and leaves the header and one empty data row.
  void ClearAll();
  bool GoToFirstFreeRow(bool mayAppend);
  // "Usuń zaznaczone": deletes every marked row, from the last one up.
  void DeleteMarkedRows();

  // Editing: the cell the user edited last; leaving it replaces a non-empty
  // text by its display text when the column's code has "z" at position 3.
  void SetLastEditedCell(int col, int row);
  void LeaveEditedCell();

  // CSV files (";" separated, or tab when the first line has a tab). With
  // headerIntoRow0 false the first line is a header line that is skipped and
  // the grid keeps its columns; with true the first line fills row 0 and sets
  // the column count. replace: fill from row 1, else from the first free row.
  // False when the file cannot be read; the rows filled so far stay.
  bool ImportCsv(const std::filesystem::path& fileName, bool headerIntoRow0, bool replace);
  bool ImportCsvText(const std::string& text, bool headerIntoRow0, bool replace);
  // Writes rows 1..last (";" inside a cell as "|"), with the header line when
  // writeHeader (without the format codes unless keepCodes). The file is
  // replaced only once it was written completely; false on failure.
  bool ExportCsv(const std::filesystem::path& fileName, bool writeHeader, bool keepCodes) const;
  std::string ExportCsvText(bool writeHeader, bool keepCodes) const;

 private:
  int FirstDataColumn() const { return RowIndexDisplay ? 1 : 0; }
  int ResolveRow(int row) const { return row == -1 ? row_ : row; }
  bool ValidDataRow(int row) const { return row >= 1 && row < RowCount(); }
  void EmptyRow(int row);
  void InsertRowsAt(int at, int count);
  void RemoveRowsAt(int at, int count);
  void SetMark(int row, bool on);
  void NotifyCells(int firstRow, int lastRow);

  int colCount_;
  std::vector<std::vector<std::string>> cells_;  // [row][col]
  std::vector<bool> marks_;                      // [row]
  int row_ = 1;
  int col_ = 0;
  int lastEditedCol_ = -1;
  int lastEditedRow_ = -1;
  ZmGridObserver* observer_ = nullptr;
};

}  // namespace velmora
