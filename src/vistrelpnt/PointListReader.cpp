/*
 * Reads point lists from text or CSV content and hands each usable point to a sink callback as it
 * is found. Both readers split the content with ForEachLine, which drops a leading UTF-8 mark and
 * CR LF endings, and read coordinates with ReadDecimal, which accepts a comma as the decimal
 * point. Text lines are split on blanks, semicolons and an optional extra separator, and their
 * fields are assigned by a field-order string. CSV rows hold a source and a target block, and the
 * first block whose coordinates parse gives the point.
 */
#include "vistrelpnt/PointListReader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace velmora::vistrelpnt {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kCsvExtension = ".csv";
constexpr char kCsvSeparator = ';';
constexpr char kCsvTabSeparator = '\t';
// Fields of one block of a CSV row: number, X, Y; a row has two blocks
// (source, target) before the residuals.
constexpr std::size_t kCsvBlockWidth = 3;
constexpr std::size_t kCsvBlocks = 2;
// More digits than any coordinate has; longer fields are not numbers.
constexpr std::size_t kMaxNumberField = 64;

// Only spaces and tabs are trimmed; an all-blank field becomes empty.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Calls `line` for every line, without its CR LF or LF.
template <typename LineFunction>
void ForEachLine(std::string_view content, LineFunction&& line) {
  if (content.starts_with(kUtf8Bom)) content.remove_prefix(kUtf8Bom.size());
  // Empty content calls nothing, and a final "\n" adds no empty last line: "a\nb\n" gives "a" and
  // "b".
  while (!content.empty()) {
    const auto end = content.find('\n');
    std::string_view text = content.substr(0, end);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line(text);
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Quotes are removed only when they stand at both ends after trimming; quotes inside are kept as
// they are.
std::string_view Unquote(std::string_view field) {
  field = Trim(field);
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
    field = field.substr(1, field.size() - 2);
  return field;
}

}  // namespace

bool ReadDecimal(std::string_view field, double& value) {
  field = Trim(field);
  // Longer fields are refused before the copy, so the fixed buffer is never overrun.
  if (field.empty() || field.size() > kMaxNumberField) return false;
  std::array<char, kMaxNumberField> text{};
  // A comma becomes a dot: "12,5" reads as 12.5.
  for (std::size_t i = 0; i < field.size(); ++i) text[i] = field[i] == ',' ? '.' : field[i];
  const char* begin = text.data();
  const char* end = text.data() + field.size();
  // from_chars does not accept a leading '+', so it is skipped here.
  if (*begin == '+') ++begin;
  double parsed = 0;
  const auto [stop, error] = std::from_chars(begin, end, parsed);
  // The whole field must be used ("12.5m" fails), and "inf" or "nan" are refused by the finiteness
  // test.
  if (error != std::errc() || stop != end || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

void ReadTextPoints(std::string_view content, std::string_view fieldOrder, char separator,
                    const PointSink& sink) {
  // '\0' adds no separator, and one already in the set is not added twice.
  std::string separators = " \t;";
  if (separator != '\0' && separators.find(separator) == std::string::npos)
    separators += separator;
  std::vector<std::string_view> fields;
  ForEachLine(content, [&](std::string_view line) {
    fields.clear();
    // Runs of separators count as one and leading ones are skipped, so "1  2;;3" gives three
    // fields and no field is empty.
    std::size_t at = line.find_first_not_of(separators);
    while (at != std::string_view::npos) {
      const auto end = line.find_first_of(separators, at);
      fields.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
      at = end == std::string_view::npos ? end : line.find_first_not_of(separators, end);
    }
    ListPoint point;
    bool hasX = false;
    bool hasY = false;
    std::string_view textInHeight;
    // Letter i of fieldOrder names field i; fields beyond the order are ignored, and an unknown
    // letter passes its field over.
    for (std::size_t i = 0; i < fieldOrder.size() && i < fields.size(); ++i) {
      switch (fieldOrder[i]) {
        case 'N': point.number = fields[i]; break;
        case 'X': hasX = ReadDecimal(fields[i], point.x); break;
        case 'Y': hasY = ReadDecimal(fields[i], point.y); break;
        case 'H':
          if (!ReadDecimal(fields[i], point.h)) {
            point.h = kNoHeight;
            textInHeight = fields[i];
          }
          break;
        case 'K': point.code = fields[i]; break;
        default: break;
      }
    }
    // A point without height may give its code in the height's place.
    if (point.code.empty()) point.code = textInHeight;
    // A row is passed on only when both X and Y parsed; others, headers included, are dropped.
    if (hasX && hasY) sink(point);
  });
}

void ReadCsvPoints(std::string_view content, const PointSink& sink) {
  // The separator is chosen once from the first line: a tab there makes tab the separator for
  // every row, otherwise ';'.
  const std::string_view firstLine = content.substr(0, content.find('\n'));
  const char separator =
      firstLine.find(kCsvTabSeparator) != std::string_view::npos ? kCsvTabSeparator : kCsvSeparator;
  std::vector<std::string_view> fields;
  ForEachLine(content, [&](std::string_view line) {
    fields.clear();
    std::size_t at = 0;
    // Unlike the text reader, empty fields are kept: "a;;b" gives "a", "" and "b".
    while (true) {
      const auto end = line.find(separator, at);
      fields.push_back(Unquote(line.substr(at, end == std::string_view::npos ? end : end - at)));
      if (end == std::string_view::npos) break;
      at = end + 1;
    }
    // Blocks start at fields 0 and 3 and need all three fields present: "P1;abc;;P2;100,5;200"
    // skips block 0 and gives P2 at 100.5, 200.
    for (std::size_t block = 0; block < kCsvBlocks * kCsvBlockWidth && block + kCsvBlockWidth <= fields.size();
         block += kCsvBlockWidth) {
      ListPoint point;
      if (!ReadDecimal(fields[block + 1], point.x) || !ReadDecimal(fields[block + 2], point.y))
        continue;
      point.number = fields[block];
      sink(point);
      return;  // one point a row: the first block that has coordinates
    }
  });
}

// The extension is compared without letter case, so "POINTS.CSV" counts.
bool IsCsvFileName(std::string_view fileName) {
  if (fileName.size() < kCsvExtension.size()) return false;
  const auto tail = fileName.substr(fileName.size() - kCsvExtension.size());
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (Lower(tail[i]) != kCsvExtension[i]) return false;
  return true;
}

}  // namespace velmora::vistrelpnt
