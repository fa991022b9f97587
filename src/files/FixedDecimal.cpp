#include "files/FixedDecimal.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "common/Numbers.h"

namespace velmora {
namespace {

// Decimals written here; 5^d * a 53-bit mantissa stays below 2^128.
constexpr int kMaxDecimals = 19;
// Results of at most this magnitude times 10^decimals (below 2^63) are written here.
constexpr double kLargestScaled = 1e18;

constexpr std::array<std::uint64_t, kMaxDecimals + 1> kPowersOfFive = [] {
  std::array<std::uint64_t, kMaxDecimals + 1> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 5;
  }
  return powers;
}();

constexpr std::array<double, kMaxDecimals + 1> kPowersOfTen = [] {
  std::array<double, kMaxDecimals + 1> powers{};
  double power = 1;
  for (double& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

constexpr int kMantissaBits = 52;
constexpr int kExponentBias = 1075;  // the exponent of the mantissa read as an integer
constexpr std::uint64_t kExponentMask = 0x7ff;

// round(|value| * 10^decimals), half to even on the exact binary value, for a
// normal |value| * 10^decimals below kLargestScaled.
std::uint64_t ScaledMagnitude(double value, int decimals) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const int exponent = static_cast<int>((bits >> kMantissaBits) & kExponentMask) - kExponentBias;
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << kMantissaBits) - 1)) | (std::uint64_t{1} << kMantissaBits);
  // |value| * 10^d = mantissa * 5^d * 2^(exponent + d)
  const unsigned __int128 product =
      static_cast<unsigned __int128>(mantissa) * kPowersOfFive[static_cast<std::size_t>(decimals)];
  const int shift = exponent + decimals;
  if (shift >= 0) return static_cast<std::uint64_t>(product << shift);
  constexpr int kProductBits = 128;
  if (-shift >= kProductBits - 1) return 0;  // far below one half
  const int drop = -shift;
  const unsigned __int128 kept = product >> drop;
  const unsigned __int128 rest = product - (kept << drop);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (drop - 1);
  std::uint64_t rounded = static_cast<std::uint64_t>(kept);
  if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
  return rounded;
}

constexpr std::uint64_t kTen = 10;
constexpr std::uint64_t kHundred = 100;

// "00" to "99".
constexpr std::array<char, 2 * kHundred> kDigitPairs = [] {
  std::array<char, 2 * kHundred> pairs{};
  for (std::size_t i = 0; i < kHundred; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / kTen);
    pairs[2 * i + 1] = static_cast<char>('0' + i % kTen);
  }
  return pairs;
}();

// Writes the last digit(s) of `value` before `out` and drops them from `value`.
char* PutDigit(char* out, std::uint64_t& value) {
  *--out = static_cast<char>('0' + value % kTen);
  value /= kTen;
  return out;
}

char* PutTwoDigits(char* out, std::uint64_t& value) {
  const std::size_t pair = static_cast<std::size_t>(value % kHundred);
  value /= kHundred;
  out -= 2;
  out[0] = kDigitPairs[2 * pair];
  out[1] = kDigitPairs[2 * pair + 1];
  return out;
}

}  // namespace

FixedDecimal::FixedDecimal(int decimals, double value) {
  if (decimals < 0) decimals = 0;
  const double magnitude = std::fabs(value);
  if (decimals > kMaxDecimals || !std::isnormal(value) ||
      magnitude * kPowersOfTen[static_cast<std::size_t>(decimals)] >= kLargestScaled) {
    long_ = FormatFixed(decimals, value);
    return;
  }
  std::uint64_t scaled = ScaledMagnitude(value, decimals);
  const bool negative = value < 0 && scaled != 0;  // a result that reads as zero has no sign
  // Digits from the right: the decimals, the mark, then the integer part.
  char* out = buffer_.data() + buffer_.size();
  int left = decimals;
  for (; left >= 2; left -= 2) out = PutTwoDigits(out, scaled);
  if (left == 1) out = PutDigit(out, scaled);
  if (decimals > 0) *--out = '.';
  while (scaled >= kHundred) out = PutTwoDigits(out, scaled);
  if (scaled >= kTen) {
    out = PutTwoDigits(out, scaled);
  } else {
    out = PutDigit(out, scaled);
  }
  if (negative) *--out = '-';
  begin_ = static_cast<std::size_t>(out - buffer_.data());
}

std::string_view FixedDecimal::Text() const {
  return long_.empty() ? std::string_view(buffer_.data() + begin_, buffer_.size() - begin_) : std::string_view(long_);
}

}  // namespace velmora
