/*
 * Keeps the lines of a catalogue file and builds from them a filterable list of entries. Each
 * entry has a name, with its EPSG code when field 6 holds one, and an on/off state taken from a
 * leading '#'. ids_ holds each listed entry's line number in entry order. Fill rebuilds entries_
 * and ids_ from lines_ and must run before Select, the moves and SetChecked, which read both. The
 * moves rotate lines_ while keeping entries_, ids_ and the selection in step, and FileText writes
 * the lines back with the file's first line end, its final line end and its BOM as read.
 */
#include "systems/ProjectionsList.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "common/CaseFolding.h"
#include "common/FileHelpers.h"
#include "common/Fields.h"
#include "common/TextEncoding.h"

namespace velmora {
namespace {

// Field numbers of a catalogue line the list reads.
constexpr int kNameField = 1;
constexpr int kEpsgField = 6;

constexpr char kDisabledMark = '#';
constexpr char kQuote = '"';
// Only a ';' in the very first column hides a line; one after leading blanks does not.
constexpr char kHiddenLineMark = ';';
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(std::string_view line) { return line.find_first_not_of(kBlanks) == std::string_view::npos; }

// Where the line's text starts (after leading blanks).
std::size_t TextStart(std::string_view line) {
  const std::size_t start = line.find_first_not_of(kBlanks);
  return start == std::string_view::npos ? line.size() : start;
}

// Field 6 read as an integer above 0; 0 when it is anything else.
long EpsgCode(std::string_view field) {
  long code = 0;
  const char* first = field.data();
  const char* last = first + field.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, code);
  if (error != std::errc() || end != last || first == last) return 0;
  return code > 0 && code <= INT32_MAX ? code : 0;
}

// With "2180" in field 6 the text is "Name (EPSG:2180)"; a line with fewer than 6 fields keeps the
// bare name.
std::string EntryText(const std::vector<std::string>& fields, const std::string& name) {
  std::string text = name;
  if (fields.size() >= static_cast<std::size_t>(kEpsgField)) {
    const long code = EpsgCode(fields[kEpsgField - 1]);
    if (code > 0) text += " (EPSG:" + std::to_string(code) + ")";
  }
  return text;
}

// Lines end with LF, CR LF or a lone CR; the first line end found is the
// file's own.
struct SplitText {
  std::vector<std::string> lines;
  std::string lineEnd = "\n";
  bool finalLineEnd = true;
};

// For example, "a\r\nb" gives lines "a" and "b", line end "\r\n" and no final line end, and
// "a\n\n" gives "a" and "" with a final line end. Empty text gives no lines, so FileText writes
// back only the BOM, if any.
SplitText SplitFileText(const std::string& text) {
  SplitText split;
  bool endSeen = false;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      split.lines.push_back(text.substr(start));
      split.finalLineEnd = false;
      break;
    }
    split.lines.push_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one line end only when the LF lies within the text; a lone CR becomes the
    // line end "\r".
    const bool crlf = text[end] == '\r' && start < text.size() && text[start] == '\n';
    if (crlf) ++start;
    if (!endSeen) split.lineEnd = crlf ? "\r\n" : text.substr(end, 1);
    endSeen = true;
  }
  return split;
}

}  // namespace

ProjectionsList::ProjectionsList(std::vector<std::string> lines, std::string lineEnd, bool finalLineEnd)
    : lines_(std::move(lines)), lineEnd_(std::move(lineEnd)), finalLineEnd_(finalLineEnd) {
  ids_.Duplicates = DuplicatesPolicy::Error;
}

std::optional<ProjectionsList> ProjectionsList::ReadFile(const std::string& path) {
  const std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  SplitText split = SplitFileText(DecodeFileText(*bytes));
  ProjectionsList list(std::move(split.lines), std::move(split.lineEnd), split.finalLineEnd);
  // The BOM is tested on the raw bytes, before decoding, so that FileText can write it back.
  list.bom_ = std::string_view(*bytes).starts_with(kUtf8Bom);
  return list;
}

std::string ProjectionsList::FileText() const {
  std::string text = bom_ ? std::string(kUtf8Bom) : std::string();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    text += lines_[i];
    if (i + 1 < lines_.size() || finalLineEnd_) text += lineEnd_;
  }
  return text;
}

bool ProjectionsList::WriteFile(const std::string& path) const { return WriteTextFile(FileText(), path); }

void ProjectionsList::Fill(std::string_view filter) {
  // The selection is remembered by its line, because entry indices shift with the filter. It is
  // restored only if that line is listed again; otherwise it stays cleared.
  const int selectedLine = selected_ >= 0 ? LineOf(selected_) : -1;
  ids_.Clear();
  entries_.clear();
  selected_ = -1;
  const std::string wanted = LowerCaseUtf8(filter);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string& line = lines_[i];
    if (IsBlank(line) || line.front() == kHiddenLineMark) continue;
    const std::vector<std::string> fields = SplitFields(line, 0, kEpsgField);
    if (fields.empty()) break;  // a line without a name ends the listing
    std::string name = fields[kNameField - 1];
    const bool checked = name.front() != kDisabledMark;
    if (!checked) name.erase(0, 1);
    if (name.empty()) continue;  // "# ..." is a comment, not a system switched off
    ProjectionEntry entry{EntryText(fields, name), checked};
    if (!wanted.empty() && LowerCaseUtf8(entry.text).find(wanted) == std::string::npos) continue;
    if (static_cast<int>(i) == selectedLine) selected_ = Count();
    ids_.Add(static_cast<std::int32_t>(i));
    entries_.push_back(std::move(entry));
  }
}

void ProjectionsList::Select(int index) { selected_ = index >= 0 && index < Count() ? index : -1; }

void ProjectionsList::ExchangeEntries(int i, int j) {
  std::swap(entries_[static_cast<std::size_t>(i)], entries_[static_cast<std::size_t>(j)]);
}

bool ProjectionsList::MoveUp() {
  if (!CanMoveUp()) return false;
  const int i = selected_;
  const int a = LineOf(i);
  const int b = LineOf(i - 1);
  // Line a goes directly before line b; the lines b .. a-1 move down by one.
  std::rotate(lines_.begin() + b, lines_.begin() + a, lines_.begin() + a + 1);
  ExchangeEntries(i, i - 1);
  ids_.SetItem(i - 1, b);  // the moved system
  ids_.SetItem(i, b + 1);
  selected_ = i - 1;
  return true;
}

bool ProjectionsList::MoveDown() {
  if (!CanMoveDown()) return false;
  const int i = selected_;
  const int a = LineOf(i);
  const int b = LineOf(i + 1);
  // Line a goes directly after line b; the lines a+1 .. b move up by one.
  std::rotate(lines_.begin() + a, lines_.begin() + a + 1, lines_.begin() + b + 1);
  ExchangeEntries(i, i + 1);
  ids_.SetItem(i + 1, b);  // the moved system
  ids_.SetItem(i, b - 1);
  selected_ = i + 1;
  return true;
}

bool ProjectionsList::SetChecked(int index, bool checked) {
  if (index < 0 || index >= Count()) return false;
  ProjectionEntry& entry = entries_[static_cast<std::size_t>(index)];
  std::string& line = lines_[static_cast<std::size_t>(LineOf(index))];
  if (entry.checked == checked || IsBlank(line)) return false;
  // The name starts at the line's text, or right after its opening quote.
  std::size_t name = TextStart(line);
  // For a quoted name, '#' sits after the quote: switching on turns "#Name" into "Name", and
  // switching off puts the '#' back after the quote. An unquoted name takes it at its first
  // non-blank character.
  if (line[name] == kQuote && name + 1 < line.size() && line[name + 1] == kDisabledMark) ++name;
  if (checked) {
    if (line[name] != kDisabledMark) return false;
    line.erase(name, 1);
  } else {
    line.insert(line[name] == kQuote ? name + 1 : name, 1, kDisabledMark);
  }
  entry.checked = checked;
  return true;
}

bool ProjectionsList::SetAllChecked(bool checked) {
  bool changed = false;
  // SetChecked stands before ||, so it runs for every entry even after an earlier change.
  for (int i = 0; i < Count(); ++i) changed = SetChecked(i, checked) || changed;
  return changed;
}

}  // namespace velmora
