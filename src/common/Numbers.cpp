#include "common/Numbers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace velmora {
namespace {

constexpr int kMaxRoundedDecimals = 20;
constexpr int kMaxFormatDecimals = 60;

bool IsKeptInNumber(char c) {
  return (c >= '0' && c <= '9') || c == ',' || c == '-' || c == 'E' || c == 'e';
}

// Reads the longest prefix of `s` that is a decimal number with optional sign,
// fraction and exponent (decimals only).
long double ReadDecimalPrefix(const std::string& s) {
  std::size_t i = 0;
  std::string num;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) num += s[i++];
  bool digits = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { num += s[i++]; digits = true; }
  if (i < s.size() && s[i] == '.') {
    num += s[i++];
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { num += s[i++]; digits = true; }
  }
  if (!digits) return 0.0L;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) exp += s[j++];
    bool expDigits = false;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) { exp += s[j++]; expDigits = true; }
    if (expDigits) num += exp;
  }
  // from_chars ignores the locale: strtold would read "12.5" as 12 once the
  // program runs under a locale with a decimal comma (Qt sets the user's locale).
  if (num.front() == '+') num.erase(0, 1);  // from_chars takes no plus sign
  long double value = 0.0L;
  const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), value);
  if (ec == std::errc::result_out_of_range) {
    const bool negative = num.front() == '-';
    const bool tiny = num.find("e-") != std::string::npos;
    if (tiny) return negative ? -0.0L : 0.0L;
    return negative ? -std::numeric_limits<long double>::infinity()
                    : std::numeric_limits<long double>::infinity();
  }
  (void)end;
  return value;
}

// Plain decimals ("-5763474,73", "12.", ".5") read without building strings:
// the digits as an integer m and the count d of digits after the mark. With at
// most 19 digits m is exact in a uint64, and 10^d (d <= 19, 5^19 < 2^64) is
// exact in the 64-bit mantissa of long double, so m / 10^d is one correctly
// rounded division: the value the general reading gives. Any other text, or
// false, is left to the general reading.
constexpr int kMaxExactDigits = 19;
constexpr std::array<long double, kMaxExactDigits + 1> kExactPowersOfTen = [] {
  std::array<long double, kMaxExactDigits + 1> powers{};
  long double power = 1.0L;
  for (long double& p : powers) {
    p = power;
    power *= 10.0L;
  }
  return powers;
}();

bool ReadPlainDecimal(std::string_view text, long double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  // Longer texts have more digits than are exact (or are no plain decimal).
  if (end - p > kMaxExactDigits + 1) return false;
  const char* const first = p;
  const char* mark = nullptr;
  std::uint64_t mantissa = 0;
  constexpr std::uint64_t kBase = 10;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit < kBase) {
      mantissa = mantissa * kBase + digit;
    } else if ((*p == '.' || *p == ',') && mark == nullptr) {
      mark = p;
    } else {
      return false;
    }
  }
  const long digits = (end - first) - (mark != nullptr ? 1 : 0);
  if (digits == 0 || digits > kMaxExactDigits) return false;
  const long decimals = mark != nullptr ? end - mark - 1 : 0;
  const long double magnitude =
      static_cast<long double>(mantissa) / kExactPowersOfTen[static_cast<std::size_t>(decimals)];
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

long double ParseNumber(std::string_view text) {
  long double plain = 0.0L;
  if (ReadPlainDecimal(text, plain)) return plain;
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    if (c == '.') c = ',';
    if (IsKeptInNumber(c)) kept += c;
  }
  std::size_t start = 0;
  while (start < kept.size() && (kept[start] == 'E' || kept[start] == 'e')) ++start;
  kept.erase(0, start);
  if (kept.empty()) return 0.0L;
  std::string number;
  number.reserve(kept.size());
  bool pointSeen = false;
  for (char c : kept) {
    if (c == ',') {
      if (!pointSeen) { number += '.'; pointSeen = true; }
      continue;
    }
    number += c;
  }
  return ReadDecimalPrefix(number);
}

std::string FormatFixed(int decimals, double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (decimals < 0) decimals = 0;
  // Largest double (309 digits) plus sign, point and the decimals.
  std::array<char, 320 + kMaxFormatDecimals> buf{};
  decimals = std::min(decimals, kMaxFormatDecimals);
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                 std::chars_format::fixed, decimals);
  std::string out(buf.data(), res.ptr);
  if (!out.empty() && out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) {
    out.erase(0, 1);  // "-0.000" reads as zero: no sign
  }
  return out;
}

std::string FormatRounded(int decimals, double value) {
  if (decimals < 0 || decimals > kMaxRoundedDecimals) {
    throw std::invalid_argument("FormatRounded: decimals must be 0..20");
  }
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  // Above 2^52 every double is an integer already: nothing left to round.
  constexpr double kLargestRoundable = 4503599627370496.0;
  double rounded = value;
  if (std::isfinite(scaled) && std::fabs(scaled) < kLargestRoundable) {
    const int oldMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    rounded = std::nearbyint(scaled) / scale;
    std::fesetround(oldMode);
  }
  return FormatFixed(decimals, rounded);
}

std::string ReplaceAll(std::string_view text, std::string_view searched,
                       std::string_view replacement) {
  if (searched.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  // One left-to-right pass never rescans replaced text, so a replacement that
  // contains the searched text cannot loop.
  while (true) {
    const std::size_t hit = text.find(searched, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(replacement);
    pos = hit + searched.size();
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace velmora
