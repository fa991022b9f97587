#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/Numbers.h"

namespace velmora {
namespace {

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
    EXPECT_NEAR(static_cast<double>(ParseNumber(c.text)), static_cast<double>(c.expected), 1e-12)
        << c.text;
  }
}

TEST(ParseNumber, NeverThrowsOnMalformedText) {
  for (const char* text : {"-", "--5", "1-2", ",", "e", "1e", "1e+", "-,-"}) {
    EXPECT_NO_THROW(ParseNumber(text)) << text;
  }
  EXPECT_EQ(ParseNumber("1-2"), 1.0L);  // longest readable prefix
}

TEST(FormatFixed, WritesPointAndNoNegativeZero) {
  EXPECT_EQ(FormatFixed(3, -0.0004), "0.000");
  EXPECT_EQ(FormatFixed(3, 2), "2.000");
  EXPECT_EQ(FormatFixed(3, -0.0), "0.000");
  EXPECT_EQ(FormatFixed(3, -1.5), "-1.500");
  EXPECT_EQ(FormatFixed(0, 1234567.0), "1234567");
  EXPECT_EQ(FormatFixed(8, 51.5662), "51.56620000");
  EXPECT_EQ(FormatFixed(3, std::numeric_limits<double>::quiet_NaN()), "nan");
}

TEST(FormatRounded, RoundsHalfToEven) {
  EXPECT_EQ(FormatRounded(0, 2.5), "2");
  EXPECT_EQ(FormatRounded(0, 3.5), "4");
  EXPECT_EQ(FormatRounded(0, -2.5), "-2");
  EXPECT_EQ(FormatRounded(2, 1.005), "1.00");  // 1.005 is below the half in binary
  EXPECT_EQ(FormatRounded(3, 1e300), FormatFixed(3, 1e300));
  EXPECT_THROW(FormatRounded(21, 1.0), std::invalid_argument);
  EXPECT_THROW(FormatRounded(-1, 1.0), std::invalid_argument);
}

TEST(ReplaceAll, HandlesRemovalAndSelfContainingReplacement) {
  EXPECT_EQ(ReplaceAll("a.b.c", ".", ""), "abc");
  EXPECT_EQ(ReplaceAll("aXa", "a", "aa"), "aaXaa");
  EXPECT_EQ(ReplaceAll("#13x#13", "#13", "\r"), "\rx\r");
  EXPECT_EQ(ReplaceAll("abc", "", "z"), "abc");
  EXPECT_EQ(ReplaceAll("Abc", "a", "z"), "Abc");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(ParseNumber, ExtremeExponents) {
  EXPECT_EQ(ParseNumber("1e-99999"), 0.0L);
  EXPECT_TRUE(std::isinf(ParseNumber("1e99999")));
  EXPECT_TRUE(std::isinf(ParseNumber("-1e99999")) && ParseNumber("-1e99999") < 0);
  EXPECT_EQ(ParseNumber("0,000001"), 0.000001L);
}

}  // namespace
}  // namespace velmora
