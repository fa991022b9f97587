/*
 * Reads and writes task files through an IniDocument, handling the control-point grid apart from
 * plain keys. Reading goes through ReadTaskFile, which checks size, readability and task sections,
 * then the TaskDocument accessors; Grid checks counts and cell lengths against the bounds before
 * handing over a grid. Writing goes through TaskDocumentToUpdate, then SetValue and SetGrid, then
 * WriteTaskFile. TaskGridOf and ApplyTaskGrid move cells between a TaskGrid and the ZmGridModel,
 * and GridMatches compares a grid with the stored lines in the CellLine spelling.
 */
#include "session/TaskFile.h"

#include <charconv>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "common/FileHelpers.h"
#include "common/TextEncoding.h"
#include "controlpoints/ZmGridModel.h"

namespace velmora {
namespace {

constexpr std::string_view kQuote = "\"";
constexpr char kCellKeySeparator = '_';

// Replaces non-overlapping matches from left to right. For example, a"b with the quote code
// becomes a%%%034b.
std::string ReplaceEvery(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(from, start);
    if (at == std::string_view::npos) break;
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

// A whole decimal number, nothing else ("-3" allowed).
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars takes no leading plus sign or space, and it fails on overflow. "12x" stops before
  // the x, so ptr != end gives nullopt.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// "column_row" as the writer spells it.
std::optional<std::pair<int, int>> CellKey(std::string_view key) {
  // Splits at the first '_'. "3_12" gives (3, 12), while "3_1_2" fails because "1_2" is not a
  // whole number; negative parts are refused.
  const std::size_t sep = key.find(kCellKeySeparator);
  if (sep == std::string_view::npos) return std::nullopt;
  const auto col = WholeNumber(key.substr(0, sep));
  const auto row = WholeNumber(key.substr(sep + 1));
  if (!col || !row || *col < 0 || *row < 0) return std::nullopt;
  return std::make_pair(*col, *row);
}

std::string CellLine(const TaskCell& cell) {
  return std::to_string(cell.col) + kCellKeySeparator + std::to_string(cell.row) + "=" +
         EncodeTaskCell(cell.text);
}

std::string Heading(std::string_view name) { return "[" + std::string(name) + "]"; }

// The index of the line just under the heading of `name` (exact match), or npos.
std::size_t LineAfterHeading(const std::vector<std::string>& lines, std::string_view name) {
  const std::string heading = Heading(name);
  // Only the first heading that matches exactly counts. When it is the last line, the index
  // returned equals lines.size().
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == heading) return i + 1;
  return std::string::npos;
}

// The length is measured with Utf8Length, not std::string::size.
bool CellTooLong(const std::string& text) { return Utf8Length(text) > kTaskMaxCellLength; }

}  // namespace

std::string EncodeTaskCell(std::string_view text) { return ReplaceEvery(text, kQuote, kTaskQuoteCode); }

std::string DecodeTaskCell(std::string_view text) { return ReplaceEvery(text, kTaskQuoteCode, kQuote); }

// Row by row, with the header row 0 included; empty cells are left out and the counts are copied
// as they are.
TaskGrid TaskGridOf(const ZmGridModel& grid) {
  TaskGrid stored;
  stored.rowCount = grid.RowCount();
  stored.colCount = grid.ColCount();
  for (int row = 0; row < grid.RowCount(); ++row)
    for (int col = 0; col < grid.ColCount(); ++col)
      if (!grid.Cell(col, row).empty()) stored.cells.push_back({col, row, grid.Cell(col, row)});
  return stored;
}

void ApplyTaskGrid(const TaskGrid& stored, ZmGridModel& grid) {
  // Every cell emptied, the header row included, then the counts and the cells.
  grid.ClearAll();
  // Row 0 is emptied over the current column count before the counts change.
  for (int col = 0; col < grid.ColCount(); ++col) grid.SetCell(col, 0, std::string());
  grid.SetRowCount(stored.rowCount);
  // A colCount of -1 (no "ColCount" in the file) keeps the grid's current column count. The cells
  // are set only after both counts, so they land in the resized grid.
  if (stored.colCount >= 0) grid.SetColCount(stored.colCount);
  for (const TaskCell& cell : stored.cells) grid.SetCell(cell.col, cell.row, cell.text);
}

std::vector<std::string> TaskGridLines(std::string_view name, const TaskGrid& grid) {
  // The count lines come right under the heading, the layout the fast path of Grid and GridMatches
  // look for.
  std::vector<std::string> lines{Heading(name),
                                 std::string(kTaskRowCountKey) + "=" + std::to_string(grid.rowCount),
                                 std::string(kTaskColCountKey) + "=" + std::to_string(grid.colCount)};
  for (const TaskCell& cell : grid.cells) lines.push_back(CellLine(cell));
  return lines;
}

std::optional<std::string> TaskDocument::Value(std::string_view section, std::string_view key) const {
  return ini_.Find(section, key);
}

std::optional<int> TaskDocument::Integer(std::string_view section, std::string_view key) const {
  const auto value = ini_.Find(section, key);
  // A value that is not a whole number gives nullopt, the same as a missing key.
  return value ? WholeNumber(*value) : std::nullopt;
}

std::string TaskDocument::Projection(std::string_view key) const {
  return ini_.Find(kTaskProjectionsSection, key).value_or(std::string());
}

std::vector<std::string> TaskDocument::Lines() const {
  std::vector<std::string> lines;
  const std::string text = ini_.Text();
  std::size_t start = 0;
  // Splits on '\n' only. A final newline adds no empty line, and "a\n\nb" gives "a", "" and "b".
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TaskDocument::GridRead TaskDocument::Grid(std::string_view name, const std::string& fileName) const {
  GridRead read;
  const auto rowText = ini_.Find(name, kTaskRowCountKey);
  // A missing or empty RowCount gives neither a grid nor a problem, so the table is kept.
  if (!rowText || rowText->empty()) return read;
  const auto rows = WholeNumber(*rowText);
  if (!rows) return read;  // a count that is not a number changes nothing
  TaskGrid grid;
  grid.rowCount = *rows;
  // A missing or non-numeric ColCount leaves -1, which the bound below lets through.
  if (const auto cols = Integer(name, kTaskColCountKey)) grid.colCount = *cols;
  // RowCount=30001 is taken but 30002 is refused with TaskMsg3; the same holds for a ColCount of
  // 65.
  if (grid.rowCount < 0 || grid.rowCount > kTaskMaxGridRows || grid.colCount > kTaskMaxGridColumns) {
    read.problem = TaskProblem{kTaskGridTooLargeKey, fileName};
    return read;
  }

  // Fast path: the block right under the heading.
  const std::vector<std::string> lines = Lines();
  const std::size_t first = LineAfterHeading(lines, name);
  // The two count lines must sit directly under the heading, in this order; first + 1 <
  // lines.size() makes sure both exist.
  if (first != std::string::npos && first + 1 < lines.size() &&
      lines[first].starts_with(std::string(kTaskRowCountKey) + "=") &&
      lines[first + 1].starts_with(std::string(kTaskColCountKey) + "=")) {
    grid.fastPath = true;
    for (std::size_t i = first + 2; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      // The block ends at an empty line or the next heading. Unlike the slow path, repeated keys
      // and empty values are kept here as cells.
      if (line.empty() || line.starts_with('[')) break;
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      const auto key = CellKey(std::string_view(line).substr(0, equals));
      if (!key) continue;
      // The value is everything after the first '=', so an '=' inside the text survives.
      grid.cells.push_back({key->first, key->second, DecodeTaskCell(line.substr(equals + 1))});
    }
  } else {
    // Slow path: key by key; the first of two equal keys counts.
    std::set<std::pair<int, int>> seen;
    for (const auto& [keyText, value] : ini_.Entries(name)) {
      const auto key = CellKey(keyText);
      // The key is recorded before the emptiness test, so an empty first "2_1" also hides a later
      // non-empty "2_1".
      if (!key || !seen.insert(*key).second) continue;
      if (value.empty()) continue;
      grid.cells.push_back({key->first, key->second, DecodeTaskCell(value)});
    }
  }
  // Cells are measured after decoding, so "%%%034" counts as the one quote it stands for.
  for (const TaskCell& cell : grid.cells) {
    if (CellTooLong(cell.text)) {
      read.problem = TaskProblem{kTaskCellTooLongKey, fileName};
      return read;
    }
  }
  read.grid = std::move(grid);
  return read;
}

bool TaskDocument::GridMatches(std::string_view name, const TaskGrid& grid) const {
  // Comparing an optional with an int treats a missing count as unequal. A grid whose colCount is
  // -1 therefore never matches.
  if (Integer(name, kTaskRowCountKey) != grid.rowCount ||
      Integer(name, kTaskColCountKey) != grid.colCount)
    return false;
  const std::vector<std::string> lines = Lines();
  std::size_t at = LineAfterHeading(lines, name);
  if (at == std::string::npos) return false;
  at += 2;  // the two count lines
  for (const TaskCell& cell : grid.cells) {
    // Cells must follow one by one in the order given, each spelled exactly as CellLine writes it.
    if (at >= lines.size() || lines[at] != CellLine(cell)) return false;
    ++at;
  }
  return true;
}

bool TaskDocument::LooksLikeTask(std::string_view gridName) const {
  for (const char* section :
       {kTaskComboBoxSection, kTaskEditSection, kTaskCheckBoxSection, kTaskRadioButtonSection,
        kTaskMenuItemSection, kTaskSpinEditSection, kTaskProjectionsSection}) {
    // One of these sections is enough, whatever it holds; failing that, a RowCount key in the grid
    // section.
    if (ini_.HasSection(section)) return true;
  }
  return ini_.Find(gridName, kTaskRowCountKey).has_value();
}

bool TaskDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  return ini_.Set(section, key, value);
}

void TaskDocument::SetGrid(std::string_view name, const TaskGrid& grid) {
  // Erased until none is left, so every section of that name goes before one block is written.
  while (ini_.EraseSection(name)) {
  }
  std::vector<IniEntry> entries{{kTaskRowCountKey, std::to_string(grid.rowCount)},
                                {kTaskColCountKey, std::to_string(grid.colCount)}};
  for (const TaskCell& cell : grid.cells)
    entries.emplace_back(std::to_string(cell.col) + kCellKeySeparator + std::to_string(cell.row),
                         EncodeTaskCell(cell.text));
  ini_.ReplaceSection(name, entries);
}

TaskFileRead ReadTaskFile(const std::string& fileName, std::string_view gridName) {
  TaskFileRead read;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
  // A file_size error, such as for a missing file, is passed over here and caught by the
  // regular-file test below. A file over 256 MiB is reported as not a task.
  if (!ec && size > kTaskMaxFileBytes) {
    read.problem = TaskProblem{kTaskNotATaskKey, fileName};
    return read;
  }
  const std::optional<std::string> bytes =
      std::filesystem::is_regular_file(fileName, ec) ? ReadFileBytes(fileName) : std::nullopt;
  if (!bytes) {
    read.problem = TaskProblem{kTaskUnreadableKey, fileName};
    return read;
  }
  TaskDocument document(*bytes);
  if (!document.LooksLikeTask(gridName)) {
    read.problem = TaskProblem{kTaskNotATaskKey, fileName};
    return read;
  }
  read.document = std::move(document);
  return read;
}

TaskDocument TaskDocumentToUpdate(const std::string& fileName) {
  const std::optional<std::string> bytes = ReadFileBytes(fileName);
  // Without a readable file the document starts empty, so writing produces a file holding only the
  // task's keys.
  return bytes ? TaskDocument(*bytes) : TaskDocument();
}

bool WriteTaskFile(const std::string& fileName, const TaskDocument& document) {
  // An empty file name gives false without writing anything.
  return !fileName.empty() && WriteTextFile(document.Text(), fileName);
}

}  // namespace velmora
