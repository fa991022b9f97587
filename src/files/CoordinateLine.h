#pragma once
// One line of a text coordinate file: finding the coordinate pairs among its
// numbers and writing the line back with only those numbers replaced.
//
// A coordinate token is a run of the characters ",-./0123456789" that holds a
// decimal mark and lies within the extent window: X (northing) when it fits the
// X range, else Y when it fits the Y range. X is tried first, so where the ranges
// overlap the first number of a pair is X; where they do not, a line with Y
// before X is recognised as well.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/PointTransform.h"

namespace velmora {

inline constexpr int kMaxPairsPerLine = 20;

struct CoordinateToken {
  std::size_t first = 0;  // position of the first character in the line
  std::size_t last = 0;   // position of the last character
  double value = 0;
  bool decimalComma = false;
  int decimals = 0;       // characters after the decimal mark
};

struct CoordinateSlot {
  CoordinateToken x, y;
  bool hasX = false, hasY = false;
};

struct CoordinateLine {
  std::array<CoordinateSlot, kMaxPairsPerLine> pairs;
  // Pairs 0 .. complete-1 hold both coordinates; pair `complete` may hold one
  // of them; later entries are left from earlier lines.
  int complete = 0;
  // Complete pairs found after the record was full: never transformed.
  int pastLimit = 0;
  bool commaSeparated = false;  // "," separates fields (no blank, no ";", both "," and ".")
  std::string newTexts;         // the rewriting's new values, kept from line to line
};

// Finds up to kMaxPairsPerLine pairs; numbers after the last of them stay
// untouched, and the complete pairs among them are counted in `pastLimit`.
void ScanCoordinateLine(std::string_view line, const ExtentWindow& window, CoordinateLine& record);

struct LineTally {
  std::uint64_t transformed = 0;
  std::uint64_t left = 0;         // pairs not transformed: their tokens stay as read
  std::uint64_t outsideArea = 0;  // of left: the result lies outside the target area
  std::uint64_t pastLimit = 0;    // of left: pairs after the kMaxPairsPerLine-th on a line
};

// Rewrites `line` into `out` (cleared first): every complete pair transformed,
// each new value in the place, decimals and decimal mark of its token (8
// decimals when the result is in degrees). A pair whose transformation fails or
// whose result lies outside the transformation's TargetArea keeps its tokens. Returns false when the line holds no
// complete pair: then `out` is untouched and the line is to be copied as it is.
bool RewriteCoordinateLine(std::string_view line, PointTransform& transform, bool degrees,
                           CoordinateLine& record, std::string& out, LineTally& tally);

// The text of a new coordinate value in the format of the token it replaces.
std::string FormatLikeToken(double value, const CoordinateToken& token, bool degrees);

}  // namespace velmora
