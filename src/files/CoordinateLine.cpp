#include "files/CoordinateLine.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/Numbers.h"
#include "files/FixedDecimal.h"

namespace velmora {
namespace {

constexpr int kDegreeDecimals = 8;

// What a character is to a coordinate token: outside it, part of it, or its decimal mark.
enum class TokenCharacter : unsigned char { None, Part, Mark };
using TokenCharacters = std::array<TokenCharacter, 256>;

// Token characters: ",-./0123456789"; in a comma-separated line "," separates fields.
constexpr TokenCharacters MakeTokenCharacters(bool commaIsToken) {
  TokenCharacters table{};
  for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = TokenCharacter::Part;
  table['-'] = table['/'] = TokenCharacter::Part;
  table['.'] = TokenCharacter::Mark;
  if (commaIsToken) table[','] = TokenCharacter::Mark;
  return table;
}
constexpr TokenCharacters kTokenChars = MakeTokenCharacters(true);
constexpr TokenCharacters kFieldTokenChars = MakeTokenCharacters(false);

bool InOpenRange(double v, double low, double high) { return low < v && v < high; }

bool InClosedRange(double v, double low, double high) { return low <= v && v <= high; }

bool InArea(const ExtentWindow& area, double x, double y) {
  return area.IsEmpty() || (InClosedRange(x, area.xmin, area.xmax) && InClosedRange(y, area.ymin, area.ymax));
}

struct Scan {
  const ExtentWindow& window;
  bool anyValue;  // a window of four zeros lets every number qualify
  CoordinateLine& record;
  int k = 0;
  bool xPending = false;
  CoordinateSlot spare{};  // the pair being read once the record is full

  CoordinateSlot& Slot() { return k < kMaxPairsPerLine ? record.pairs[static_cast<std::size_t>(k)] : spare; }

  // Starts pair k afresh (pairs are cleared only as the scan reaches them).
  void ClearPair() {
    CoordinateSlot& slot = Slot();
    slot.hasX = slot.hasY = false;
    slot.x.value = slot.y.value = 0;
  }

  void CompletePair() {
    if (k < kMaxPairsPerLine) {
      ++k;
    } else {
      ++record.pastLimit;
    }
    ClearPair();
  }

  // The token line[first..last] whose first decimal mark is at `mark`.
  void Classify(std::string_view line, std::size_t first, std::size_t last, std::size_t mark, bool comma) {
    const std::string_view text = line.substr(first, last - first + 1);
    CoordinateToken token;
    token.first = first;
    token.last = last;
    token.value = static_cast<double>(ParseNumber(text));
    token.decimalComma = comma;
    token.decimals = static_cast<int>(last - mark);
    CoordinateSlot& slot = Slot();
    if (!xPending && (anyValue || InOpenRange(token.value, window.xmin, window.xmax))) {
      slot.x = token;
      slot.hasX = true;
      if (slot.hasY && slot.y.value != 0) {
        CompletePair();
        xPending = false;
      } else {
        xPending = true;
      }
    } else if (anyValue || InOpenRange(token.value, window.ymin, window.ymax)) {
      slot.y = token;
      slot.hasY = true;
      if (slot.hasX && slot.x.value != 0) CompletePair();
      xPending = false;
    }
  }
};

}  // namespace

void ScanCoordinateLine(std::string_view line, const ExtentWindow& window, CoordinateLine& record) {
  constexpr auto npos = std::string_view::npos;
  record.commaSeparated = line.find(' ') == npos && line.find(';') == npos && line.find(',') != npos &&
                          line.find('.') != npos;
  record.pastLimit = 0;
  Scan scan{window, window.IsEmpty(), record};
  scan.ClearPair();
  const TokenCharacters& tokenChars = record.commaSeparated ? kFieldTokenChars : kTokenChars;
  const std::size_t size = line.size();
  std::size_t i = 0;
  while (true) {
    while (i < size && tokenChars[static_cast<unsigned char>(line[i])] == TokenCharacter::None) ++i;
    if (i == size) break;
    const std::size_t first = i;
    std::size_t mark = npos;  // the token's first decimal mark
    bool comma = false;       // the token holds a ","
    for (; i < size; ++i) {
      const TokenCharacter kind = tokenChars[static_cast<unsigned char>(line[i])];
      if (kind == TokenCharacter::None) break;
      if (kind == TokenCharacter::Mark) {
        if (mark == npos) mark = i;
        comma |= line[i] == ',';
      }
    }
    // Without a decimal mark a number is a point number, a code or a date.
    if (mark != npos) scan.Classify(line, first, i - 1, mark, comma);
  }
  record.complete = scan.k;
}

namespace {

// Appends the text of a new value in the format of the token it replaces.
void AppendLikeToken(std::string& out, double value, const CoordinateToken& token, bool degrees) {
  const FixedDecimal fixed(degrees ? kDegreeDecimals : token.decimals, value);
  const std::string_view text = fixed.Text();
  const std::size_t start = out.size();
  // A negative value keeps its sign even when it rounds to zero.
  if (value < 0 && (text.empty() || text[0] != '-')) out += '-';
  out.append(text);
  if (token.decimalComma) std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '.', ',');
}

}  // namespace

std::string FormatLikeToken(double value, const CoordinateToken& token, bool degrees) {
  std::string text;
  AppendLikeToken(text, value, token, degrees);
  return text;
}

bool RewriteCoordinateLine(std::string_view line, PointTransform& transform, bool degrees,
                           CoordinateLine& record, std::string& out, LineTally& tally) {
  ScanCoordinateLine(line, transform.Window(), record);
  tally.left += static_cast<std::uint64_t>(record.pastLimit);
  tally.pastLimit += static_cast<std::uint64_t>(record.pastLimit);
  if (record.complete == 0) return false;
  const ExtentWindow target = transform.TargetArea();

  // Token positions and where the new text stands in `texts`.
  struct Replacement {
    std::size_t first, last, textStart, textEnd;
  };
  std::array<Replacement, 2 * kMaxPairsPerLine> replacements;
  std::size_t count = 0;
  std::string& texts = record.newTexts;
  texts.clear();
  auto replace = [&](const CoordinateToken& token, double value) {
    const std::size_t start = texts.size();
    AppendLikeToken(texts, value, token, degrees);
    replacements[count++] = {token.first, token.last, start, texts.size()};
  };
  for (int p = 0; p < record.complete; ++p) {
    const CoordinateSlot& slot = record.pairs[static_cast<std::size_t>(p)];
    const TransformedPoint result = transform.Transform(slot.x.value, slot.y.value);
    if (!result.ok || !std::isfinite(result.x) || !std::isfinite(result.y)) {
      ++tally.left;  // never written as 0, 0: the numbers stay as they were
      continue;
    }
    if (!InArea(target, result.x, result.y)) {
      // Not a coordinate of the target system (a pair read in the wrong order
      // passes the source window but comes out as nonsense).
      ++tally.left;
      ++tally.outsideArea;
      continue;
    }
    ++tally.transformed;
    replace(slot.x, result.x);
    replace(slot.y, result.y);
  }
  if (count == 0) return false;
  std::sort(replacements.begin(), replacements.begin() + static_cast<std::ptrdiff_t>(count),
            [](const Replacement& a, const Replacement& b) { return a.first < b.first; });

  out.clear();
  std::size_t position = 0;
  for (std::size_t r = 0; r < count; ++r) {
    out.append(line.substr(position, replacements[r].first - position));
    out.append(texts, replacements[r].textStart, replacements[r].textEnd - replacements[r].textStart);
    position = replacements[r].last + 1;
  }
  out.append(line.substr(position));
  return true;
}

}  // namespace velmora
