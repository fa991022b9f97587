#pragma once
// One point of an attached point database, as its access library delivers it.
#include <cstddef>
#include <string>

namespace velmora {

// A height of this value or more means that the point has no height.
inline constexpr double kNoHeight = 1e20;
// The code is kept to this many characters.
inline constexpr std::size_t kPointCodeLength = 10;

struct DatabasePoint {
  double X = 0;
  double Y = 0;
  double H = kNoHeight;
  std::string Code;    // at most kPointCodeLength characters, UTF-8
  std::string Number;  // UTF-8

  bool HasHeight() const { return H < kNoHeight; }
};

}  // namespace velmora
