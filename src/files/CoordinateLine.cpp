#include "files/CoordinateLine.h"

#include <algorithm>
#include <cmath>

#include "common/Numbers.h"

namespace velmora {
namespace {

constexpr int kDegreeDecimals = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

  void Classify(std::string_view line, std::size_t first, std::size_t last) {
    const std::string_view text = line.substr(first, last - first + 1);
    const std::size_t mark = text.find_first_of(".,");
    if (mark == std::string_view::npos) return;  // point numbers, codes, dates
    CoordinateToken token;
    token.first = first;
    token.last = last;
    token.value = static_cast<double>(ParseNumber(text));
    token.decimalComma = text.find(',') != std::string_view::npos;
    token.decimals = static_cast<int>(text.size() - mark - 1);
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
  bool blank = false, semicolon = false, comma = false, point = false;
  for (char c : line) {
    blank |= c == ' ';
    semicolon |= c == ';';
    comma |= c == ',';
    point |= c == '.';
  }
  record.commaSeparated = !blank && !semicolon && comma && point;
  record.pastLimit = 0;
  Scan scan{window, window.IsEmpty(), record};
  scan.ClearPair();
  constexpr std::size_t kNoToken = static_cast<std::size_t>(-1);
  std::size_t tokenStart = kNoToken;
  // One position past the end acts as the blank that closes a final number.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const char c = i < line.size() ? line[i] : ' ';
    const bool tokenChar = IsDigit(c) || c == '-' || c == '.' || c == '/' ||
                           (c == ',' && !record.commaSeparated);
    if (tokenChar) {
      if (tokenStart == kNoToken) tokenStart = i;
      continue;
    }
    if (tokenStart != kNoToken) {
      scan.Classify(line, tokenStart, i - 1);
      tokenStart = kNoToken;
    }
  }
  record.complete = scan.k;
}

std::string FormatLikeToken(double value, const CoordinateToken& token, bool degrees) {
  std::string text = FormatFixed(degrees ? kDegreeDecimals : token.decimals, value);
  // A negative value keeps its sign even when it rounds to zero.
  if (value < 0 && !text.empty() && text[0] != '-') text.insert(text.begin(), '-');
  if (token.decimalComma) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

bool RewriteCoordinateLine(std::string_view line, PointTransform& transform, bool degrees,
                           CoordinateLine& record, std::string& out, LineTally& tally) {
  ScanCoordinateLine(line, transform.Window(), record);
  tally.left += static_cast<std::uint64_t>(record.pastLimit);
  tally.pastLimit += static_cast<std::uint64_t>(record.pastLimit);
  if (record.complete == 0) return false;
  const ExtentWindow target = transform.TargetArea();

  struct Replacement {
    std::size_t first, last;
    std::string text;
  };
  std::array<Replacement, 2 * kMaxPairsPerLine> replacements;
  std::size_t count = 0;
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
    replacements[count++] = {slot.x.first, slot.x.last, FormatLikeToken(result.x, slot.x, degrees)};
    replacements[count++] = {slot.y.first, slot.y.last, FormatLikeToken(result.y, slot.y, degrees)};
  }
  if (count == 0) return false;
  std::sort(replacements.begin(), replacements.begin() + static_cast<std::ptrdiff_t>(count),
            [](const Replacement& a, const Replacement& b) { return a.first < b.first; });

  out.clear();
  std::size_t position = 0;
  for (std::size_t r = 0; r < count; ++r) {
    out.append(line.substr(position, replacements[r].first - position));
    out.append(replacements[r].text);
    position = replacements[r].last + 1;
  }
  out.append(line.substr(position));
  return true;
}

}  // namespace velmora
