/*
 * Keeps the grid's text cells as rows of strings with row 0 as the header, a parallel vector of
 * row marks and the current cell, and turns them into display text and CSV. Header cells start
 * with a five-character format code that ParseColumnFormat reads to decide how GetDisplayText
 * shows a column and whether LeaveEditedCell rewrites an edited cell. Changes a view must see go
 * to the optional observer: cell and mark changes as ranges, row insertion and removal in
 * Begin/End pairs, and bulk rewrites (column count, ClearAll, DeleteMarkedRows, CSV import) as one
 * reset. cells_ and marks_ are kept the same length, with at least two rows, and the current row
 * stays in 1..last.
 */
#include "controlpoints/ZmGridModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "common/Numbers.h"
#include "common/TextEncoding.h"
#include "controlpoints/GeneralFormat.h"

namespace velmora {
namespace {

// Stands for an empty field while a CSV line is split, so that consecutive separators still yield
// a field; a field whose whole text is "_" is read back as empty.
constexpr char kEmptyFieldFiller = '_';
// ExportCsvText writes a ';' inside a cell as this character, and SplitCsvLine turns it back.
constexpr char kEscapedSeparator = '|';
constexpr char kCsvSeparator = ';';
// Text type, no decimals digit, no normalising and, as index 4 is a blank, right alignment.
constexpr const char* kDefaultFormatCode = "t    ";
// A header cell needs a code and at least one caption character.
constexpr size_t kShortestCodedHeader = kFormatCodeLength + 1;

// Cell returns a reference, so reads outside the grid need a string that outlives the call.
const std::string kEmptyText;

// Fixed notation with `decimals` places and at most 15 significant digits:
// places beyond the 15th significant digit are written as zeros; a value with
// more than 15 integer digits is written in the general format.
std::string FormatDisplayNumber(double value, int decimals) {
  // Infinities and NaN have no digits to count, so log10 is not taken for them.
  if (!std::isfinite(value)) return FormatFixed(decimals, value);
  const double magnitude = std::fabs(value);
  // Values below 1 in magnitude count one integer digit, the leading 0.
  const int integerDigits =
      magnitude < 1 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  if (integerDigits > kDisplayDigits) return FormatGeneral(value);
  // Example: 123.456 with 3 decimals needs 6 digits and is written directly.
  if (integerDigits + decimals <= kDisplayDigits) return FormatFixed(decimals, value);
  // Round to 15 significant digits, then pad the remaining places with zeros.
  const std::string rounded = FormatFixed(kDisplayDigits - integerDigits, value);
  const auto point = rounded.find('.');
  std::string text = rounded;
  const int have = point == std::string::npos ? 0 : static_cast<int>(rounded.size() - point - 1);
  // With 15 integer digits the rounding uses 0 places and may return no point, which is added
  // before the zeros.
  if (point == std::string::npos && decimals > 0) text += '.';
  text.append(static_cast<size_t>(decimals - have), '0');
  return text;
}

// Splits on LF and drops a CR before it, so LF and CRLF text read the same; the empty piece after
// a final line break is dropped, and empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// One CSV line as cell texts: quoted commas, "_" filling of empty fields.
std::vector<std::string> SplitCsvLine(std::string line, char separator, bool rowIndexDisplay) {
  // Only a line holding a quote is rewritten: commas outside quotes become separators, commas
  // inside stay, and the quote characters are dropped.
  if (line.find('"') != std::string::npos) {
    bool quoted = false;
    std::string unquoted;
    for (char c : line) {
      if (c == '"') {
        quoted = !quoted;
        continue;
      }
      unquoted += (c == ',' && !quoted) ? separator : c;
    }
    line = std::move(unquoted);
  }
  const std::string filler(1, kEmptyFieldFiller);
  // A leading separator means an empty first field.
  if (!line.empty() && line.front() == separator) line = filler + line;
  const std::string pair{separator, separator};
  const std::string filled{separator, kEmptyFieldFiller, separator};
  // Example: "a;;b" becomes "a;_;b"; the second pass serves runs of several empty fields.
  for (int pass = 0; pass < 2; ++pass) line = ReplaceAll(line, pair, filled);
  // With RowIndexDisplay an empty field is put in front for the index column, so the file's fields
  // land in columns 1 onwards.
  if (rowIndexDisplay) line = filler + separator + line;

  std::vector<std::string> fields;
  size_t start = 0;
  // A trailing separator yields a final empty field.
  while (true) {
    const size_t end = line.find(separator, start);
    fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (auto& field : fields) {
    // Turns fillers back to empty; a field that was literally "_" in the file is emptied as well.
    if (field == filler) {
      field.clear();
    } else {
      std::replace(field.begin(), field.end(), kEscapedSeparator, kCsvSeparator);
    }
  }
  return fields;
}

}  // namespace

bool ColumnFormat::IsNumber() const {
  // 'i' is not listed; GetDisplayText tests IsWholeNumber before this.
  switch (type) {
    case 'f': case 'X': case 'Y': case 'Z': case 'x': case 'y': case 'z':
      return true;
    default:
      return false;
  }
}

// Reads the code by position: index 0 type, 1 a decimals digit, 2 'z' to normalise on leave, 4
// alignment; index 3 is not read. Missing positions keep their defaults, so "f3" is a number
// column with 3 decimals, right aligned.
ColumnFormat ParseColumnFormat(const std::string& headerCell) {
  ColumnFormat format;
  if (headerCell.empty()) return format;
  format.type = headerCell[0];
  if (headerCell.size() > 1 && headerCell[1] >= '0' && headerCell[1] <= '9') {
    format.decimals = headerCell[1] - '0';
  }
  format.normalizeOnLeave = headerCell.size() > 2 && headerCell[2] == 'z';
  if (headerCell.size() > 4) {
    format.alignment = headerCell[4] == 'l'   ? CellAlignment::Left
                       : headerCell[4] == 'c' ? CellAlignment::Center
                                              : CellAlignment::Right;
  }
  return format;
}

// At least one column and two rows, the header and one data row; marks_ and cells_[1] are used
// without checks elsewhere.
ZmGridModel::ZmGridModel(int colCount, int rowCount) : colCount_(std::max(colCount, 1)) {
  const int rows = std::max(rowCount, 2);
  cells_.assign(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(colCount_)));
  marks_.assign(static_cast<size_t>(rows), false);
}

void ZmGridModel::SetColCount(int count) {
  count = std::max(count, 1);
  if (count == colCount_) return;
  // A column change rewrites every row, so the view gets a reset instead of cell notifications;
  // col_ is pulled back into range.
  if (observer_) observer_->BeginReset();
  colCount_ = count;
  for (auto& row : cells_) row.resize(static_cast<size_t>(colCount_));
  col_ = std::min(col_, colCount_ - 1);
  if (observer_) observer_->EndReset();
}

void ZmGridModel::SetRowCount(int count) {
  count = std::max(count, 2);
  // Goes through InsertRowsAt/RemoveRowsAt, so the observer hears of the exact rows, and rows
  // removed from the end take their marks with them.
  if (count > RowCount()) {
    InsertRowsAt(RowCount(), count - RowCount());
  } else if (count < RowCount()) {
    RemoveRowsAt(count, RowCount() - count);
  }
}

const std::string& ZmGridModel::Cell(int col, int row) const {
  if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return kEmptyText;
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void ZmGridModel::SetCell(int col, int row, const std::string& text) {
  if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return;
  auto& cell = cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
  // An unchanged text sends no notification.
  if (cell == text) return;
  cell = text;
  if (observer_) observer_->CellsChanged(col, row, col, row);
}

std::vector<std::string> ZmGridModel::HeaderRow() const { return cells_[0]; }

void ZmGridModel::SetHeaderRow(const std::vector<std::string>& header) {
  for (int col = 0; col < colCount_; ++col) {
    std::string cell = col < static_cast<int>(header.size()) ? header[static_cast<size_t>(col)] : "";
    // Example: "Nr" becomes "t    Nr", and a missing or empty entry becomes "t    " with no
    // caption.
    if (Utf8Length(cell) < kShortestCodedHeader) cell = kDefaultFormatCode + cell;
    cells_[0][static_cast<size_t>(col)] = std::move(cell);
  }
  if (observer_) observer_->CellsChanged(0, 0, colCount_ - 1, 0);
}

ColumnFormat ZmGridModel::Format(int col) const { return ParseColumnFormat(Cell(col, 0)); }

CellAlignment ZmGridModel::Alignment(int col) const {
  const std::string& header = Cell(col, 0);
  // A header too short to hold a code gives Left here, while Format on the same cell would give
  // Right.
  if (header.size() < static_cast<size_t>(kFormatCodeLength)) return CellAlignment::Left;
  return ParseColumnFormat(header).alignment;
}

void ZmGridModel::SetCurrent(int col, int row) {
  col = std::clamp(col, 0, colCount_ - 1);
  // Row 0 is the header and can never become current.
  row = std::clamp(row, 1, RowCount() - 1);
  if (col == col_ && row == row_) return;
  col_ = col;
  row_ = row;
  if (observer_) observer_->CurrentChanged(col_, row_);
}

std::string ZmGridModel::GetDisplayText(int col, int row) const {
  const std::string& text = Cell(col, row);
  // Header: the caption after the five-character code, empty when there is none.
  if (row == 0) return text.size() > kFormatCodeLength ? text.substr(kFormatCodeLength) : "";
  if (text.empty()) return text;
  const ColumnFormat format = Format(col);
  if (format.IsWholeNumber()) {
    return FormatRounded(0, static_cast<double>(ParseNumber(text)));
  }
  if (format.IsNumber()) {
    if (format.decimals < 0) return text;  // the code cannot say how to show it
    return FormatDisplayNumber(static_cast<double>(ParseNumber(text)), format.decimals);
  }
  return text;
}

bool ZmGridModel::IsRowEmpty(int row) const {
  // Rows outside the grid count as empty.
  if (row < 0 || row >= RowCount()) return true;
  const auto& cells = cells_[static_cast<size_t>(row)];
  return std::all_of(cells.begin() + FirstDataColumn(), cells.end(),
                     [](const std::string& cell) { return cell.empty(); });
}

bool ZmGridModel::IsMarked(int row) const {
  row = ResolveRow(row);
  // The header and rows outside the grid are never marked.
  return ValidDataRow(row) && marks_[static_cast<size_t>(row)];
}

void ZmGridModel::SetMark(int row, bool on) {
  // Unchanged marks send nothing, so MarkAll, UnmarkAll and InvertMarks notify only rows whose
  // mark changes.
  if (!ValidDataRow(row) || marks_[static_cast<size_t>(row)] == on) return;
  marks_[static_cast<size_t>(row)] = on;
  if (observer_) observer_->MarksChanged(row, row);
}

void ZmGridModel::MarkRow(int row) { SetMark(ResolveRow(row), true); }
void ZmGridModel::UnmarkRow(int row) { SetMark(ResolveRow(row), false); }
// IsMarked resolves -1 itself, so the raw row is passed to it.
void ZmGridModel::ToggleMark(int row) { SetMark(ResolveRow(row), !IsMarked(row)); }

void ZmGridModel::MarkAll() {
  for (int row = 1; row < RowCount(); ++row) SetMark(row, true);
}

void ZmGridModel::UnmarkAll() {
  for (int row = 1; row < RowCount(); ++row) SetMark(row, false);
}

void ZmGridModel::InvertMarks() {
  for (int row = 1; row < RowCount(); ++row) SetMark(row, !marks_[static_cast<size_t>(row)]);
}

int ZmGridModel::MarkedCount() const {
  // Row 0 has a mark slot that is never set; counting starts at row 1.
  return static_cast<int>(std::count(marks_.begin() + 1, marks_.end(), true));
}

void ZmGridModel::ToggleMarkAndAdvance() {
  ToggleMark(-1);
  // On the last row the mark still toggles but the current row stays.
  if (row_ < RowCount() - 1) SetRow(row_ + 1);
}

void ZmGridModel::NotifyCells(int firstRow, int lastRow) {
  if (observer_) observer_->CellsChanged(0, firstRow, colCount_ - 1, lastRow);
}

void ZmGridModel::EmptyRow(int row) {
  // Row 0 is accepted and then clears the header; SetMark ignores the mark reset for it.
  if (row < 0 || row >= RowCount()) return;
  for (auto& cell : cells_[static_cast<size_t>(row)]) cell.clear();
  NotifyCells(row, row);
  SetMark(row, false);
}

void ZmGridModel::InsertRowsAt(int at, int count) {
  if (count <= 0) return;
  if (observer_) observer_->BeginInsertRows(at, at + count - 1);
  cells_.insert(cells_.begin() + at, static_cast<size_t>(count),
                std::vector<std::string>(static_cast<size_t>(colCount_)));
  // Marks are inserted at the same place so marks_ stays aligned with cells_.
  marks_.insert(marks_.begin() + at, static_cast<size_t>(count), false);
  if (observer_) observer_->EndInsertRows();
}

void ZmGridModel::RemoveRowsAt(int at, int count) {
  if (count <= 0) return;
  if (observer_) observer_->BeginRemoveRows(at, at + count - 1);
  cells_.erase(cells_.begin() + at, cells_.begin() + at + count);
  marks_.erase(marks_.begin() + at, marks_.begin() + at + count);
  // A current row among those removed at the end moves to the new last row; no CurrentChanged is
  // sent for it.
  if (row_ >= RowCount()) row_ = RowCount() - 1;
  if (observer_) observer_->EndRemoveRows();
}

void ZmGridModel::ClearRow() { EmptyRow(row_); }

// Without RowCountChanging the row count stays: deleting only empties the row.
void ZmGridModel::DeleteRow() {
  // The row is emptied and unmarked first; with fewer than three rows (header plus one data row)
  // nothing is removed, keeping the two-row minimum.
  EmptyRow(row_);
  if (!RowCountChanging || RowCount() < 3) return;
  RemoveRowsAt(row_, 1);
  if (OnDelRow) OnDelRow();
}

void ZmGridModel::InsertRow() {
  if (!RowCountChanging) return;
  // The new empty row takes the current index, so it becomes the current row and the old one moves
  // down.
  InsertRowsAt(row_, 1);
  if (OnInsRow) OnInsRow();
}

void ZmGridModel::AppendRow() { InsertRowsAt(RowCount(), 1); }

void ZmGridModel::ClearAll() {
  if (observer_) observer_->BeginReset();
  // Rows past row 1 are dropped and row 1 is emptied in place; the column count and current column
  // stay.
  cells_.resize(2);
  marks_.assign(2, false);
  for (auto& cell : cells_[1]) cell.clear();
  row_ = 1;
  if (observer_) observer_->EndReset();
}

bool ZmGridModel::GoToFirstFreeRow(bool mayAppend) {
  // Walking up past empty rows ends on the last non-empty data row, or on 0.
  int row = RowCount() - 1;
  while (row > 0 && IsRowEmpty(row)) --row;
  // When the last row holds data there is no free row below it, so one is appended if allowed.
  if (row == RowCount() - 1) {
    if (!mayAppend) return false;
    AppendRow();
    SetRow(RowCount() - 1);
    EmptyRow(row_);
    return true;
  }
  // Example: header plus four rows with rows 1 and 2 filled stops at 2 and moves to row 3; with no
  // data at all it moves to row 1.
  SetRow(row + 1);
  return true;
}

// The same as DeleteRow on every marked row from the last one up (the rows
// left, the current row, one OnDelRow per row removed), in one pass: row by
// row the deletion takes quadratic time on a large table.
void ZmGridModel::DeleteMarkedRows() {
  // Here each marked row goes through DeleteRow, which only empties and unmarks it.
  if (!RowCountChanging) {  // rows are only emptied
    for (int row = RowCount() - 1; row >= 1; --row) {
      if (!IsMarked(row)) continue;
      SetRow(row);
      DeleteRow();
    }
    return;
  }
  int firstMarked = 0;
  int removed = 0;
  std::vector<std::vector<std::string>> kept;
  kept.reserve(cells_.size());
  // Rows are moved into kept: the header first, then every unmarked data row in order.
  kept.push_back(std::move(cells_[0]));
  for (int row = 1; row < RowCount(); ++row) {
    if (marks_[static_cast<size_t>(row)]) {
      if (firstMarked == 0) firstMarked = row;
      ++removed;
    } else {
      kept.push_back(std::move(cells_[static_cast<size_t>(row)]));
    }
  }
  if (removed == 0) {
    cells_[0] = std::move(kept[0]);
    return;
  }
  if (observer_) observer_->BeginReset();
  if (kept.size() < 2) {  // every row marked: the last one stays, empty
    kept.emplace_back(static_cast<size_t>(colCount_));
    // The kept empty row counts as not removed, so OnDelRow runs once fewer.
    --removed;
  }
  cells_ = std::move(kept);
  marks_.assign(cells_.size(), false);
  // Example: header plus five rows with rows 2 and 4 marked keeps header, 1, 3 and 5; the current
  // row becomes 2, the old row 3, and OnDelRow runs twice.
  row_ = std::min(firstMarked, RowCount() - 1);
  if (observer_) observer_->EndReset();
  // Sent after the reset so the view sets its current cell in the rebuilt table.
  if (observer_) observer_->CurrentChanged(col_, row_);
  if (OnDelRow)
    for (int i = 0; i < removed; ++i) OnDelRow();
}

void ZmGridModel::SetLastEditedCell(int col, int row) {
  lastEditedCol_ = col;
  lastEditedRow_ = row;
}

void ZmGridModel::LeaveEditedCell() {
  // -1 means nothing has been edited; the header is never normalised.
  if (lastEditedRow_ < 1 || Cell(lastEditedCol_, lastEditedRow_).empty()) return;
  if (!Format(lastEditedCol_).normalizeOnLeave) return;
  // The value is written back in the form GetDisplayText gives, with the column's decimals;
  // SetCell sends nothing if the text already has that form.
  SetCell(lastEditedCol_, lastEditedRow_, GetDisplayText(lastEditedCol_, lastEditedRow_));
}

bool ZmGridModel::ImportCsv(const std::filesystem::path& fileName, bool headerIntoRow0,
                            bool replace) {
  // Read whole in binary mode, so line ends reach DecodeFileText and SplitLines as they are in the
  // file.
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return false;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return false;
  return ImportCsvText(DecodeFileText(bytes), headerIntoRow0, replace);
}

bool ZmGridModel::ImportCsvText(const std::string& text, bool headerIntoRow0, bool replace) {
  const std::vector<std::string> lines = SplitLines(text);
  // Chosen once from the first line: a tab there makes every line tab-separated.
  const char separator =
      !lines.empty() && lines[0].find('\t') != std::string::npos ? '\t' : kCsvSeparator;

  int row = 1;
  size_t firstLine = 1;
  if (headerIntoRow0 && !lines.empty()) {
    row = 0;
    firstLine = 0;
    // The column count follows the first line's field count, including the empty index column
    // added with RowIndexDisplay.
    SetColCount(static_cast<int>(SplitCsvLine(lines[0], separator, RowIndexDisplay).size()));
  } else if (!replace) {
    // Without the header option the first line is always skipped; this may append a row, which is
    // notified before the reset.
    GoToFirstFreeRow(true);
    row = row_;
  }
  if (observer_) observer_->BeginReset();
  ZmGridObserver* observer = observer_;
  observer_ = nullptr;  // one reset instead of a notification per cell
  int lastFilled = row - 1;
  for (size_t i = firstLine; i < lines.size(); ++i) {
    // Blank lines are skipped without using a row.
    if (lines[i].empty()) continue;
    // Rows grow 40 at a time and the surplus goes after the loop. Example: 50 data lines with
    // replace into a two-row grid grow it to 42, then 82 rows; row 50 is the last filled, so 31
    // rows are removed, leaving 51.
    if (row >= RowCount()) InsertRowsAt(RowCount(), kImportRowGrowth);
    const std::vector<std::string> fields = SplitCsvLine(lines[i], separator, RowIndexDisplay);
    auto& cells = cells_[static_cast<size_t>(row)];
    // Missing fields leave the rest of the row empty; fields beyond the column count are dropped.
    for (int col = 0; col < colCount_; ++col) {
      cells[static_cast<size_t>(col)] =
          col < static_cast<int>(fields.size()) ? fields[static_cast<size_t>(col)] : "";
    }
    // Row 0 has no mark; a filled data row loses any old mark.
    if (row > 0) marks_[static_cast<size_t>(row)] = false;
    lastFilled = row;
    ++row;
  }
  if (lastFilled < 1) {  // nothing filled: one empty data row remains
    std::fill(cells_[1].begin(), cells_[1].end(), std::string());
    marks_[1] = false;
  }
  // Everything after the last filled row goes, so a replace import of only a header line leaves
  // the header and one empty row.
  const int keep = std::max(lastFilled + 1, 2);
  if (keep < RowCount()) RemoveRowsAt(keep, RowCount() - keep);
  row_ = std::clamp(row_, 1, RowCount() - 1);
  observer_ = observer;
  if (observer_) observer_->EndReset();
  // Text with no data still returns true.
  return true;
}

std::string ZmGridModel::ExportCsvText(bool writeHeader, bool keepCodes) const {
  std::string out;
  const int first = FirstDataColumn();
  auto appendRow = [&](int row, bool header) {
    // The index column is left out; cells are joined by ';' and each row ends with a line break.
    for (int col = first; col < colCount_; ++col) {
      if (col > first) out += kCsvSeparator;
      std::string cell = Cell(col, row);
      // Header cells lose their five-character code; a cell that is only the code becomes empty.
      if (header && !keepCodes && cell.size() > kFormatCodeLength - 1) {
        cell = cell.substr(kFormatCodeLength);
      }
      // A ';' inside a cell would split it on import, so it is written as '|', which SplitCsvLine
      // turns back.
      std::replace(cell.begin(), cell.end(), kCsvSeparator, kEscapedSeparator);
      out += cell;
    }
    out += '\n';
  };
  if (writeHeader) appendRow(0, true);
  // Every data row is written, empty ones as separators only.
  for (int row = 1; row < RowCount(); ++row) appendRow(row, false);
  return out;
}

bool ZmGridModel::ExportCsv(const std::filesystem::path& fileName, bool writeHeader,
                            bool keepCodes) const {
  // With only the index column there is no data column to write.
  if (RowIndexDisplay && colCount_ == 1) return false;
  const std::string text = ExportCsvText(writeHeader, keepCodes);
  std::filesystem::path companion = fileName;
  // Written to a companion file first and renamed over the target, so a failed write leaves the
  // target as it was.
  companion += ".velmora-new";
  {
    std::ofstream file(companion, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer; the stream check after it also catches a failed final write.
    file.close();
    if (!file) {
      std::error_code ignored;
      std::filesystem::remove(companion, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(companion, fileName, error);
  if (error) {
    // error is reused for the cleanup, whose outcome is not checked.
    std::filesystem::remove(companion, error);
    return false;
  }
  return true;
}

}  // namespace velmora
