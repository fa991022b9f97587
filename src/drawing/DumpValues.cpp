/*
 * Turns dump value lines into integers, doubles and UTF-8 text. Integers are read strictly, digit
 * by digit. A real is tried first as a short plain decimal converted exactly, then with
 * std::from_chars, and last with the tolerant ParseNumber. A text is kept when it is ASCII or
 * valid UTF-8 and is otherwise converted from Windows-1250.
 */
#include "drawing/DumpValues.h"

#include <charconv>
#include <cstddef>
#include <limits>

#include "common/Numbers.h"
#include "common/TextEncoding.h"

namespace velmora {
namespace {

constexpr std::size_t kSafeDigits = 18;  // 10^18 - 1 < 2^63

// Every byte up to the space counts as blank, including tabs, CR and other control characters.
// Bytes of 0x80 and above do not count, because the comparison is unsigned.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string_view TrimDumpValue(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::int64_t> ParseDumpInteger(std::string_view text) {
  text = TrimDumpValue(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Every dump line of a group code or a level is read here: digits are
  // summed directly; 18 of them cannot overflow.
  if (text.empty() || text.size() > kSafeDigits) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::optional<std::int32_t> ParseDumpInt32(std::string_view text) {
  const auto value = ParseDumpInteger(text);
  if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

namespace {

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// The limit also keeps the number of decimals within the 23 entries of kExactPowersOfTen.
constexpr int kExactDigits = 15;  // 10^15 < 2^53: every integer of 15 digits is exact

}  // namespace

// The plain decimal at the start of `text`, see DumpValues.h.
std::optional<double> PlainDecimalPrefix(std::string_view text, std::size_t& used) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  // Wrapping arithmetic: more than kExactDigits digits are refused below.
  std::uint64_t digits = 0;
  const char* const first = p;
  while (p != end && static_cast<unsigned char>(*p - '0') <= 9) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
  int count = static_cast<int>(p - first);
  int decimals = 0;
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    while (p != end && static_cast<unsigned char>(*p - '0') <= 9) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    decimals = static_cast<int>(p - fraction);
    count += decimals;
  }
  // For "-12.50": digits 1250, count 4, decimals 2, so the value is 1250 / 100 = 12.5, then
  // negated. "12." takes three characters and has no decimals. "." or "-" alone has count 0 and
  // fails.
  if (count == 0 || count > kExactDigits) return std::nullopt;
  used = static_cast<std::size_t>(p - text.data());
  double value = static_cast<double>(digits);
  if (decimals > 0) value /= kExactPowersOfTen[decimals];
  return negative ? -value : value;
}

namespace {

// The whole text as a plain decimal; nullopt for any other form.
std::optional<double> FastDecimal(std::string_view text) {
  std::size_t used = 0;
  const auto value = PlainDecimalPrefix(text, used);
  // Anything left after the decimal, such as an exponent, sends the text on to the slower readers.
  if (!value || used != text.size()) return std::nullopt;
  return value;
}

}  // namespace

double ParseDumpReal(std::string_view text) {
  text = TrimDumpValue(text);
  if (const auto fast = FastDecimal(text)) return *fast;
  std::string_view plain = text;
  // std::from_chars accepts a leading '-' but not a '+'.
  if (!plain.empty() && plain.front() == '+') plain.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec == std::errc() && end == plain.data() + plain.size()) return value;
  // Last, the trimmed text, with any '+' still on it, goes to the tolerant ParseNumber.
  return static_cast<double>(ParseNumber(text));
}

std::string DumpText(std::string_view text) {
  // IsAscii is the cheaper test, so it runs first; pure ASCII is also valid UTF-8.
  if (IsAscii(text) || IsValidUtf8(text)) return std::string(text);
  return Windows1250ToUtf8(text);
}

}  // namespace velmora
