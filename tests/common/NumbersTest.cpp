/*
 * Tests ParseNumber, FormatFixed, FormatRounded and ReplaceAll. ParseNumber is compared bit for
 * bit with a slower reading built here. ReferenceParseNumber filters the text down to number
 * characters, and ReferenceDecimalPrefix reads the longest decimal prefix of the result with
 * std::from_chars. A fixed table of awkward texts and 200000 seeded random texts go through both
 * readings.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <limits>

#include "common/Numbers.h"

namespace velmora {
namespace {

// The general reading, as it was before plain decimals got their shortcut:
// ParseNumber must give the very same bits for every text.
long double ReferenceDecimalPrefix(const std::string& s) {
  // Reads an optional sign, then digits, then an optional point with digits. An exponent is added
  // only if it has at least one digit, so "1e" and "1e+" read as 1.
  std::size_t i = 0;
  std::string num;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) num += s[i++];
  bool digits = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { num += s[i++]; digits = true; }
  if (i < s.size() && s[i] == '.') {
    num += s[i++];
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) { num += s[i++]; digits = true; }
  }
  // At least one digit is needed, so "-", "." and "-." give 0.
  if (!digits) return 0.0L;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) exp += s[j++];
    bool expDigits = false;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) { exp += s[j++]; expDigits = true; }
    if (expDigits) num += exp;
  }
  // std::from_chars does not accept a leading '+', so it is dropped before the call.
  if (num.front() == '+') num.erase(0, 1);
  long double value = 0.0L;
  const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), value);
  // from_chars reports overflow and underflow alike as result_out_of_range. An "e-" in the text
  // marks underflow, which gives a signed zero; anything else gives a signed infinity. For
  // example, "-1e-99999" gives -0 and "1e99999" gives +infinity.
  if (ec == std::errc::result_out_of_range) {
    const bool negative = num.front() == '-';
    const bool tiny = num.find("e-") != std::string::npos;
    if (tiny) return negative ? -0.0L : 0.0L;
    return negative ? -std::numeric_limits<long double>::infinity() : std::numeric_limits<long double>::infinity();
  }
  (void)end;
  // Only the prefix counts; any text after it is ignored.
  return value;
}

long double ReferenceParseNumber(std::string_view text) {
  std::string kept;
  for (char c : text) {
    // Points and commas are treated alike, and every character other than digits, ',', '-', 'E'
    // and 'e' is dropped. So "1 234,5" becomes "1234,5" and "+5" becomes "5".
    if (c == '.') c = ',';
    if ((c >= '0' && c <= '9') || c == ',' || c == '-' || c == 'E' || c == 'e') kept += c;
  }
  std::size_t start = 0;
  while (start < kept.size() && (kept[start] == 'E' || kept[start] == 'e')) ++start;
  // Leading exponent letters are removed, so "E12" reads as 12, and "Velmora v1.3.8" keeps
  // "e1,3,8" and then "1,3,8".
  kept.erase(0, start);
  if (kept.empty()) return 0.0L;
  std::string number;
  bool pointSeen = false;
  // The first comma becomes the decimal point and later ones are dropped, so "1,3,8" reads as 1.38
  // and "1,234.56" as 1.23456.
  for (char c : kept) {
    if (c == ',') {
      if (!pointSeen) { number += '.'; pointSeen = true; }
      continue;
    }
    number += c;
  }
  return ReferenceDecimalPrefix(number);
}

bool SameBits(long double a, long double b) {
  // NaN never equals itself, so two NaNs count as the same. Zeros are compared by sign bit as
  // well, since -0 == 0 holds.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

TEST(ParseNumber, GivesTheSameValueAsTheGeneralReading) {
  const std::vector<std::string> table = {
      "5763474.73", "-5763474,73", "7500124.15", "0.1", "0,3", "-0", "-0.000", "0", "12.", ".5", "-.5", ",5",
      "9999999999999999999", "99999999999999999999", "1234567890.123456789", "0.0000000000000000001",
      "123456.7890123456789012", "5763474.7300000000000000001", "1.7976931348623157", "4.9406564584124654",
      "2.2250738585072014", "9007199254740993", "9007199254740993.0", "0.30000000000000004",
      "5763474.73e2", "1e5", "-", ".", ",", "--5", "5-3", "1.2.3", "1,2,3", "1..2", "+5", "5+", "1/2",
      "2024/05/01", " 5.5", "5.5 ", "KOD", "", "E5", "e-3", "0x1p3", "nan", "inf", "١٢٣",
  };
  // Each text is checked on its own, so a mismatch names the text. "-0" and "-0.000" must give
  // negative zero, as the reference does.
  for (const std::string& text : table) {
    EXPECT_TRUE(SameBits(ParseNumber(text), ReferenceParseNumber(text))) << text;
  }
  // Random tokens of a coordinate file's characters, and random plain decimals.
  std::mt19937_64 random(20261215);
  const std::string alphabet = "0123456789.,-/eE+ ";
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    // Even rounds build 0 to 11 characters from the alphabet. Odd rounds build a plain decimal of
    // 1 to 20 digits, with a leading '-' one time in four.
    if (n % 2 == 0) {
      const int length = static_cast<int>(random() % 12);
      for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    } else {
      const int digits = 1 + static_cast<int>(random() % 20);
      // mark ranges over 0..digits, and when it equals digits no separator is placed, so some
      // numbers are whole. With digits 3 and mark 1, the text looks like "4.27" or "4,27".
      const int mark = static_cast<int>(random() % static_cast<std::uint64_t>(digits + 1));
      if (random() % 4 == 0) text += '-';
      for (int i = 0; i < digits; ++i) {
        if (i == mark) text += random() % 2 ? '.' : ',';
        text += static_cast<char>('0' + random() % 10);
      }
    }
    // ASSERT stops at the first mismatch, so one bad reading does not flood the output.
    ASSERT_TRUE(SameBits(ParseNumber(text), ReferenceParseNumber(text))) << text;
  }
}

TEST(ParseNumber, ReadsEveryDocumentedForm) {
  struct Case { const char* text; long double expected; };
  const Case cases[] = {
      {"1 234,5", 1234.5L}, {"12.5 m", 12.5L},     {"-0,5", -0.5L},
      {"1,234.56", 1.23456L}, {"abc", 0.0L},       {"", 0.0L},
      {"Velmora v1.3.8", 1.38L}, {"5762899.772", 5762899.772L},
      {"1e3", 1000.0L},       {"E12", 12.0L},      {"2,5E-2", 0.025L},
      {"  7500000 ", 7500000.0L}, {"zł 3,50", 3.5L},
  };
  for (const auto& c : cases) {
    // Values are compared as doubles with an absolute tolerance of 1e-12.
    EXPECT_NEAR(static_cast<double>(ParseNumber(c.text)), static_cast<double>(c.expected), 1e-12)
        << c.text;
  }
}

TEST(ParseNumber, NeverThrowsOnMalformedText) {
  for (const char* text : {"-", "--5", "1-2", ",", "e", "1e", "1e+", "-,-"}) {
    EXPECT_NO_THROW(ParseNumber(text)) << text;
  }
  // Reading stops at the second '-', so "1-2" gives 1.
  EXPECT_EQ(ParseNumber("1-2"), 1.0L);  // longest readable prefix
}

TEST(FormatFixed, WritesPointAndNoNegativeZero) {
  // -0.0004 rounds to zero at three decimals and is written without a minus sign. The decimal mark
  // is '.'.
  EXPECT_EQ(FormatFixed(3, -0.0004), "0.000");
  EXPECT_EQ(FormatFixed(3, 2), "2.000");
  EXPECT_EQ(FormatFixed(3, -0.0), "0.000");
  EXPECT_EQ(FormatFixed(3, -1.5), "-1.500");
  EXPECT_EQ(FormatFixed(0, 1234567.0), "1234567");
  EXPECT_EQ(FormatFixed(8, 51.5662), "51.56620000");
  EXPECT_EQ(FormatFixed(3, std::numeric_limits<double>::quiet_NaN()), "nan");
}

TEST(FormatRounded, RoundsHalfToEven) {
  // Ties go to the even digit: 2.5 to 2, 3.5 to 4 and -2.5 to -2.
  EXPECT_EQ(FormatRounded(0, 2.5), "2");
  EXPECT_EQ(FormatRounded(0, 3.5), "4");
  EXPECT_EQ(FormatRounded(0, -2.5), "-2");
  EXPECT_EQ(FormatRounded(2, 1.005), "1.00");  // 1.005 is below the half in binary
  // For very large values, the rounded and the fixed forms agree.
  EXPECT_EQ(FormatRounded(3, 1e300), FormatFixed(3, 1e300));
  // Decimal counts of 21 and -1 are refused with std::invalid_argument.
  EXPECT_THROW(FormatRounded(21, 1.0), std::invalid_argument);
  EXPECT_THROW(FormatRounded(-1, 1.0), std::invalid_argument);
}

TEST(ReplaceAll, HandlesRemovalAndSelfContainingReplacement) {
  EXPECT_EQ(ReplaceAll("a.b.c", ".", ""), "abc");
  // The inserted text is not searched again, so replacing "a" with "aa" does not loop: "aXa" gives
  // "aaXaa".
  EXPECT_EQ(ReplaceAll("aXa", "a", "aa"), "aaXaa");
  EXPECT_EQ(ReplaceAll("#13x#13", "#13", "\r"), "\rx\r");
  // An empty pattern leaves the text as it is, and matching is case-sensitive.
  EXPECT_EQ(ReplaceAll("abc", "", "z"), "abc");
  EXPECT_EQ(ReplaceAll("Abc", "a", "z"), "Abc");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(ParseNumber, ExtremeExponents) {
  // "1e-99999" underflows to zero and "1e99999" overflows to infinity with its sign kept, matching
  // ReferenceDecimalPrefix.
  EXPECT_EQ(ParseNumber("1e-99999"), 0.0L);
  EXPECT_TRUE(std::isinf(ParseNumber("1e99999")));
  EXPECT_TRUE(std::isinf(ParseNumber("-1e99999")) && ParseNumber("-1e99999") < 0);
  EXPECT_EQ(ParseNumber("0,000001"), 0.000001L);
}

}  // namespace
}  // namespace velmora
