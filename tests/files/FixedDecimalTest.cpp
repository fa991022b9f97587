#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/Numbers.h"
#include "files/FixedDecimal.h"

namespace velmora {
namespace {

// FixedDecimal writes what FormatFixed writes, for every value and decimals.
TEST(FixedDecimal, WritesWhatFormatFixedWrites) {
  const std::vector<double> values = {
      5763574.73, -5763574.73, 7499924.15, 0.5, 1.5, 2.5, -0.5, 5763474.5, 5763475.5, 0.125, 0.375,
      -0.001, -0.0049, -0.005, 0.0, -0.0, 1e-300, 5e-324, 123456789012.345678, 1e17, 9.999999999999999e17,
      1e18, 1e300, 52.00000000, 21.123456785, 0.1, 0.2, 0.30000000000000004, 1.0000000000000002,
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), 461197.2424999999, 461197.2425, 637253.1605,
  };
  for (double value : values) {
    for (int decimals : {0, 1, 2, 3, 4, 8, 12, 19, 20, 30}) {
      EXPECT_EQ(FixedDecimal(decimals, value).Text(), FormatFixed(decimals, value)) << value << " " << decimals;
    }
  }
  // Coordinates and angles of every size, with the decimals files use.
  std::mt19937_64 random(15122026);
  std::uniform_real_distribution<double> magnitude(-3, 8);
  for (int n = 0; n < 300000; ++n) {
    double value = std::pow(10.0, magnitude(random));
    if (n % 3 == 0) value = -value;
    if (n % 5 == 0) value = std::round(value * 1000) / 1000 + 0.0005;  // near a tie at 3 decimals
    const int decimals = static_cast<int>(random() % 10);
    ASSERT_EQ(FixedDecimal(decimals, value).Text(), FormatFixed(decimals, value)) << value << " " << decimals;
  }
  // Exact ties at the last decimal go to the even digit.
  for (std::int64_t k = -2000; k <= 2000; ++k) {
    const double tie = (static_cast<double>(k) + 0.5) / 8.0;  // multiples of 1/16: exact, ties at 3 decimals
    ASSERT_EQ(FixedDecimal(3, tie).Text(), FormatFixed(3, tie)) << tie;
    ASSERT_EQ(FixedDecimal(0, static_cast<double>(k) + 0.5).Text(), FormatFixed(0, static_cast<double>(k) + 0.5));
  }
}

}  // namespace
}  // namespace velmora
