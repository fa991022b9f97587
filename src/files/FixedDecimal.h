#pragma once
// Fixed-point text of a coordinate written straight into a small buffer: the
// text FormatFixed gives (the exact binary value rounded half to even at the
// decimals asked for, "." as the mark, "-" for a negative value, no "-" on a
// result that reads as zero), without building a string. The rewriting of
// coordinate files writes millions of these.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

class FixedDecimal {
 public:
  // Values and decimals beyond the buffer's reach are written by FormatFixed.
  FixedDecimal(int decimals, double value);
  FixedDecimal(const FixedDecimal&) = delete;
  FixedDecimal& operator=(const FixedDecimal&) = delete;

  std::string_view Text() const;

 private:
  static constexpr std::size_t kCapacity = 48;
  std::array<char, kCapacity> buffer_;  // the text stands at its end
  std::size_t begin_ = kCapacity;
  std::string long_;  // the text when it does not fit the buffer
};

}  // namespace velmora
