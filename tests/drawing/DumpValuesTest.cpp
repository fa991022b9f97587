// Numbers of the dump files: the plain decimals of ZM_DUMP and the BASIC
// macro read to the same double as a correctly rounding conversion gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "drawing/DumpValues.h"

namespace velmora {
namespace {

TEST(ParseDumpReal, ReadsExactlyAsACorrectConversion) {
  const char* cases[] = {"5600100.123456", "0.1",   "-0.5",     " 2.50000000 ", "123456789012345",
                         "1234567890123456.5",       "1e5",     "-1.5E-3",      ".5",
                         "5.",                       "0.00000000", "+7.25",     "7450000.999999"};
  for (const char* text : cases)
    EXPECT_EQ(ParseDumpReal(text), std::strtod(text, nullptr)) << text;
  // coordinates of survey plans with 6 and 8 decimals
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-8'000'000, 8'000'000);
  for (int i = 0; i < 20000; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, i % 2 ? "%.6f" : "%.8f", coordinate(random));
    ASSERT_EQ(ParseDumpReal(text), std::strtod(text, nullptr)) << text;
  }
}

TEST(ParseDumpReal, TextThatIsNoPlainNumberIsReadTolerantly) {
  EXPECT_EQ(ParseDumpReal(""), 0);
  EXPECT_EQ(ParseDumpReal("-"), 0);
  EXPECT_EQ(ParseDumpReal("1,5"), 1.5);  // a comma as the CAD program's separator
}

}  // namespace
}  // namespace velmora
