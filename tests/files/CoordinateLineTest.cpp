/*
 * Tests of the line rewriter that finds coordinate pairs in free text and replaces them in place.
 * Each line goes through RewriteCoordinateLine with a fake shifting transform, and the output is
 * compared with the expected text byte for byte. The cases fix which tokens count as coordinates:
 * decimal numbers with a mark, inside the window, taken as pairs. They also check that every other
 * byte stays, that each token keeps its decimals and separator, and how failed, out-of-area and
 * past-limit pairs are tallied. ScanCoordinateLine and FormatLikeToken are also checked on their
 * own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FakeTransforms.h"
#include "files/CoordinateLine.h"

namespace velmora {
namespace {

using test::ShiftTransform;

// Returns the line as given when the rewriter reports no change, so callers compare with the
// original text whatever `out` holds. The transform's own ResultInDegrees flag is passed on, so a
// degree transform gets degree formatting. A fresh tally is made for each call and copied out only
// when a pointer is given.
std::string Rewrite(const std::string& line, PointTransform& transform, LineTally* tallyOut = nullptr) {
  CoordinateLine record;
  std::string out;
  LineTally tally;
  const bool changed = RewriteCoordinateLine(line, transform, transform.ResultInDegrees(), record, out, tally);
  if (tallyOut) *tallyOut = tally;
  return changed ? out : line;
}

struct LineCase {
  const char* name;
  std::string input;
  std::string expected;
};

// Window X 5000000..6500000, Y 7000000..8000000; X' = X + 100, Y' = Y - 200.
TEST(CoordinateLine, RewritesOnlyTheCoordinatesOfEachLayout) {
  // Each pair comes out as X + 100 and Y - 200 (5763474.73 becomes 5763574.73, 7500124.15 becomes
  // 7499924.15). Integers never count as coordinates. A height such as 101.50 falls outside the
  // window, so an X followed only by a height forms no pair. A mark with no digits after it
  // ("5763474.") yields a result with no decimals. The window tells X from Y, so a pair written Y
  // first is still shifted per coordinate.
  const std::vector<LineCase> cases = {
      {"blanks", "12 5763474.73 7500124.15 101.50 KOD", "12 5763574.73 7499924.15 101.50 KOD"},
      {"semicolons, decimal commas", "12;5763474,73;7500124,15;101,50;KOD",
       "12;5763574,73;7499924,15;101,50;KOD"},
      {"commas, decimal points", "12,5763474.73,7500124.15,101.50,KOD", "12,5763574.73,7499924.15,101.50,KOD"},
      {"blanks, decimal commas", "12 5763474,73 7500124,15 101,50 KOD", "12 5763574,73 7499924,15 101,50 KOD"},
      {"Y before X", "12 7500124.15 5763474.73 KOD", "12 7499924.15 5763574.73 KOD"},
      {"tabs and runs of blanks", "12\t  5763474.73\t\t7500124.15   101.5 \t", "12\t  5763574.73\t\t7499924.15   101.5 \t"},
      {"decimals kept per token", "5763474.7 7500124.1234", "5763574.7 7499924.1234"},
      {"mark without decimals", "1 5763474. 7500124.15", "1 5763574 7499924.15"},
      {"numbers without a mark untouched", "5763474 7500124 5763474.73 7500124.15",
       "5763474 7500124 5763574.73 7499924.15"},
      {"X followed only by a height", "12 5763474.73 101.50", "12 5763474.73 101.50"},
      {"two pairs on a line", "L 5763474.73 7500124.15 5763480.00 7500130.00", "L 5763574.73 7499924.15 5763580.00 7499930.00"},
      {"incomplete pair left", "5763474.73 7500124.15 5763480.00", "5763574.73 7499924.15 5763480.00"},
      {"date and lone minus", "2024/05/01 - 5763474.73 - 7500124.15", "2024/05/01 - 5763574.73 - 7499924.15"},
      {"glued to text", "P12X5763474.73Y7500124.15H", "P12X5763574.73Y7499924.15H"},
      {"tab-separated with a comma in a description", "5763474.73\t7500124.15\tpole, north",
       "5763574.73\t7499924.15\tpole, north"},
      {"no numbers", "# survey of 12 May", "# survey of 12 May"},
      {"empty", "", ""},
      {"non-ASCII bytes", "\xc5\xbc\xf3\xb3w 5763474.73\xff" "7500124.15\x01", "\xc5\xbc\xf3\xb3w 5763574.73\xff" "7499924.15\x01"},
  };
  // A fresh transform for each case keeps its call count and settings from leaking into the next
  // case.
  for (const LineCase& c : cases) {
    ShiftTransform shift;
    EXPECT_EQ(Rewrite(c.input, shift), c.expected) << c.name;
  }
}

TEST(CoordinateLine, WindowOfZerosTakesEveryDecimalNumberInOrder) {
  // 1.5 and 2.5 form the pair and become 101.5 and -197.5. The leading 7 has no decimal mark, and
  // 3.5 has no partner, so both stay.
  ShiftTransform shift(ExtentWindow{});
  EXPECT_EQ(Rewrite("7 1.5 2.5 3.5", shift), "7 101.5 -197.5 3.5");
}

TEST(CoordinateLine, DegreeResultsGetEightDecimals) {
  // Each number gets eight decimals and keeps its own separator: a point for X, a comma for Y.
  ShiftTransform degrees(test::kZone7Window, true);
  EXPECT_EQ(Rewrite("12 5763474.73 7500124,1", degrees), "12 5763574.73000000 7499924,10000000");
}

TEST(CoordinateLine, PairsAfterTheTwentiethStayUntouchedAndAreCountedAsLeft) {
  std::string line, expected;
  // Builds kMaxPairsPerLine + 3 pairs with a lone X at the end. Only the first kMaxPairsPerLine
  // pairs are expected shifted.
  for (int i = 0; i < kMaxPairsPerLine + 3; ++i) {
    line += "5763474.50 7500124.50 ";
    expected += i < kMaxPairsPerLine ? "5763574.50 7499924.50 " : "5763474.50 7500124.50 ";
  }
  ShiftTransform shift;
  LineTally tally;
  EXPECT_EQ(Rewrite(line + "5763474.50", shift, &tally), expected + "5763474.50");
  // The call count equals the limit, so pairs past it never reach the transform.
  EXPECT_EQ(shift.calls, kMaxPairsPerLine);
  EXPECT_EQ(tally.transformed, static_cast<std::uint64_t>(kMaxPairsPerLine));
  // The three pairs past the limit are counted both as left and as past the limit.
  EXPECT_EQ(tally.left, 3u);  // the lone X at the end is no pair
  EXPECT_EQ(tally.pastLimit, 3u);
  EXPECT_EQ(tally.outsideArea, 0u);
}

TEST(CoordinateLine, ResultOutsideTheTargetAreaKeepsItsTokensAndIsCounted) {
  ShiftTransform shift;
  shift.targetArea = {5763000, 7499000, 5764000, 7501000};
  LineTally tally;
  // The second pair comes out north of the area; a point on its edge is inside.
  EXPECT_EQ(Rewrite("5763474.73 7500124.15 5763950.00 7500130.00 5763900.00 7500130.00", shift, &tally),
            "5763574.73 7499924.15 5763950.00 7500130.00 5764000.00 7499930.00");
  // The second pair's X becomes 5763950 + 100 = 5764050, beyond the area's 5764000, so its text
  // stays. The third becomes exactly 5764000 and counts as inside.
  EXPECT_EQ(tally.transformed, 2u);
  EXPECT_EQ(tally.left, 1u);
  EXPECT_EQ(tally.outsideArea, 1u);
}

TEST(CoordinateLine, FailedPointKeepsItsTokensAndIsCounted) {
  ShiftTransform shift;
  // Only the first pair fails: 5763474.73 is below 5763475, while 5763480.00 is not.
  shift.failWhen = [](double x, double) { return x < 5763475; };
  LineTally tally;
  EXPECT_EQ(Rewrite("5763474.73 7500124.15 5763480.00 7500130.00", shift, &tally),
            "5763474.73 7500124.15 5763580.00 7499930.00");
  EXPECT_EQ(tally.left, 1u);
  EXPECT_EQ(tally.transformed, 1u);

  // The tally is overwritten by Rewrite, not added to, so left is 1 for this line alone.
  shift.failWhen = [](double, double) { return true; };
  EXPECT_EQ(Rewrite("12 5763474.73 7500124.15", shift, &tally), "12 5763474.73 7500124.15");
  EXPECT_EQ(tally.left, 1u);
}

TEST(CoordinateLine, NegativeValuesKeepTheirSignWhenTheyRoundToZero) {
  // Rounding keeps the minus sign: -0.001 at two decimals gives "-0,00", not "0,00". -12.345 is
  // expected as "-12,35".
  CoordinateToken comma;
  comma.decimals = 2;
  comma.decimalComma = true;
  EXPECT_EQ(FormatLikeToken(-0.001, comma, false), "-0,00");
  EXPECT_EQ(FormatLikeToken(-12.345, comma, false), "-12,35");
  CoordinateToken none;
  EXPECT_EQ(FormatLikeToken(5763474.5, none, false), "5763474");  // to_chars: ties to even
  // With the degree flag set, eight decimals are written even for zero.
  EXPECT_EQ(FormatLikeToken(0.0, none, true), "0.00000000");
}

TEST(CoordinateLine, FindsPairsWithoutTransforming) {
  CoordinateLine record;
  // Commas separate the fields and points mark the decimals. The window puts 7500124.15 into y
  // even though it comes first. Its bytes run from offset 3 to 12 inclusive, after "12,".
  ScanCoordinateLine("12,7500124.15,5763474.73,101.5", test::kZone7Window, record);
  ASSERT_EQ(record.complete, 1);
  EXPECT_TRUE(record.commaSeparated);
  EXPECT_DOUBLE_EQ(record.pairs[0].x.value, 5763474.73);
  EXPECT_DOUBLE_EQ(record.pairs[0].y.value, 7500124.15);
  EXPECT_EQ(record.pairs[0].y.first, 3u);
  EXPECT_EQ(record.pairs[0].y.last, 12u);
}

TEST(CoordinateLine, LinesOfSeveralMegabytes) {
  // A 4 MiB run of blanks between X and Y must not stop the pair from being found.
  const std::string filler(4 * 1024 * 1024, ' ');
  const std::string line = "5763474.73" + filler + "7500124.15" + filler + "end";
  ShiftTransform shift;
  EXPECT_EQ(Rewrite(line, shift), "5763574.73" + filler + "7499924.15" + filler + "end");
  // A single token with over three million decimals parses to about 5.11. That value lies outside
  // the window, so the line must come back unchanged rather than fail.
  const std::string digits = "5." + std::string(3 * 1024 * 1024, '1');
  EXPECT_EQ(Rewrite(digits + " x", shift), digits + " x");  // 5.111... lies outside the window
}

}  // namespace
}  // namespace velmora
