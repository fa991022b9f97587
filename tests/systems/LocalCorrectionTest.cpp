/*
 * Checks that localtrans option text is split into one correction per end. The layout is an unused
 * item, the term count n, then a source block and a target block. Each block holds a scale, a
 * centre, an offset and n complex coefficients, so 4n + 12 items in all. It also checks that the
 * polynomial uses z, z², z⁴ and so on, and that malformed counts are rejected and leave no terms
 * behind. The EngineOptions tests check exact, case-sensitive item lookup in a ';'-separated list
 * and the kor65 zone reading.
 */
#include "systems/LocalCorrection.h"

#include <gtest/gtest.h>

#include <string>

#include "systems/EngineOptions.h"

namespace velmora {
namespace {

// "localtrans" text with n terms: unused item, n, source block, target block.
std::string LocalTransText(int n, const std::string& sourceBlock, const std::string& targetBlock) {
  return "0," + std::to_string(n) + "," + sourceBlock + "," + targetBlock;
}

// Scale 1, zero centre and zero offset, then 2n zero coefficients: 5 + 2n items, so n = 2 gives 9.
std::string ZeroBlock(int n) {
  std::string block = "1,0,0,0,0";
  for (int i = 0; i < 2 * n; ++i) block += ",0";
  return block;
}

TEST(LocalCorrectionTest, ReadsTheBlockOfEachEnd) {
  // s = 0.001, centre (1000, 2000), offset (5000, 6000), c0 = 1 + 2i, c1 = 1 + 0i.
  const std::string text =
      LocalTransText(2, "0.001,1000,2000,5000,6000,1,2,1,0", "2,0,0,7,8,0.5,0.25,3,4");
  LocalCorrection source, target;
  ASSERT_TRUE(ParseLocalCorrection(text, LocalCorrectionEnd::Source, source));
  ASSERT_TRUE(ParseLocalCorrection(text, LocalCorrectionEnd::Target, target));
  EXPECT_EQ(source.Scale, 0.001);
  EXPECT_EQ(source.CentreX, 1000);
  EXPECT_EQ(source.OffsetY, 6000);
  ASSERT_EQ(source.TermCount(), 2);
  EXPECT_EQ(source.Terms[0].im, 2);
  // The target block is "2,0,0,7,8,0.5,0.25,3,4", so Terms[1] = 3 + 4i shows that coefficients are
  // read as (re, im) pairs.
  EXPECT_EQ(target.Scale, 2);
  EXPECT_EQ(target.OffsetX, 7);
  ASSERT_EQ(target.TermCount(), 2);
  EXPECT_EQ(target.Terms[1].re, 3);
  EXPECT_EQ(target.Terms[1].im, 4);

  // z = (3000·0.001) + i(4000·0.001) = 3 + 4i; w = (1 + 2i) + z = 4 + 6i.
  double X = 4000, Y = 6000;
  ApplyLocalCorrection(source, X, Y);
  // The result is the offset (5000, 6000) plus w = 4 + 6i.
  EXPECT_DOUBLE_EQ(X, 5004);
  EXPECT_DOUBLE_EQ(Y, 6006);
}

TEST(LocalCorrectionTest, TermsUseARunningSquaredPower) {
  // z = 1 + i: z² = 2i, z⁴ = −4, z⁸ = 16. Each case keeps one coefficient.
  struct Case {
    int n;
    int term;
    double re, im;  // expected w
  };
  const Case cases[] = {
      {1, 0, 1, 0},    // constant
      {2, 1, 1, 1},    // c1·z
      {3, 2, 0, 2},    // c2·z²
      {4, 3, -4, 0},   // c3·z⁴, not z³
      {5, 4, 16, 0},   // c4·z⁸
  };
  for (const auto& c : cases) {
    LocalCorrection correction;
    correction.Scale = 1;
    correction.Terms.assign(c.n, Tcomplex{});
    correction.Terms[c.term] = Tcomplex{1, 0};
    // A default LocalCorrection has zero centre and offset, so with scale 1 the point gives z = 1
    // + i and the result is w itself.
    double X = 1, Y = 1;
    ApplyLocalCorrection(correction, X, Y);
    EXPECT_DOUBLE_EQ(X, c.re) << "n = " << c.n;
    EXPECT_DOUBLE_EQ(Y, c.im) << "n = " << c.n;
  }
}

TEST(LocalCorrectionTest, MalformedTextsGiveNoCorrection) {
  const std::string good = LocalTransText(2, ZeroBlock(2), ZeroBlock(2));
  LocalCorrection out;
  ASSERT_TRUE(ParseLocalCorrection(good, LocalCorrectionEnd::Source, out));
  EXPECT_EQ(out.TermCount(), 2);

  // For n = 2 the good text has 20 items; dropping the last gives 19 and appending one gives 21.
  // Both are rejected.
  const std::string oneShort = good.substr(0, good.rfind(','));  // 4n + 11 items
  const std::string oneMore = good + ",0";
  std::string tooMany = LocalTransText(kMaxLocalCorrectionTerms + 1,
                                       ZeroBlock(kMaxLocalCorrectionTerms + 1),
                                       ZeroBlock(kMaxLocalCorrectionTerms + 1));
  const std::string fractionalCount = "0,1.5,1,0,0,0,0,0,0,1,0,0,0,0,0,0";
  const std::string negativeCount = "0,-1,1,0,0,0,0,1,0,0,0,0";
  for (const std::string& text :
       {oneShort, oneMore, tooMany, fractionalCount, negativeCount, std::string(),
        std::string("0,0,1,0,0,0,0")}) {
    // Terms are filled first so that each rejected text must also leave out without terms.
    out.Terms.assign(3, Tcomplex{1, 1});
    EXPECT_FALSE(ParseLocalCorrection(text, LocalCorrectionEnd::Target, out)) << text;
    EXPECT_FALSE(out.HasTerms()) << text;
  }

  // The largest table is accepted.
  const std::string largest = LocalTransText(kMaxLocalCorrectionTerms,
                                             ZeroBlock(kMaxLocalCorrectionTerms),
                                             ZeroBlock(kMaxLocalCorrectionTerms));
  // kMaxLocalCorrectionTerms is inclusive: that exact count parses.
  EXPECT_TRUE(ParseLocalCorrection(largest, LocalCorrectionEnd::Target, out));
  EXPECT_EQ(out.TermCount(), kMaxLocalCorrectionTerms);
}

TEST(LocalCorrectionTest, NoTermsIsWellFormedAndLeavesThePoint) {
  LocalCorrection out;
  // n = 0 needs exactly the two 5-item blocks, 12 items in all.
  ASSERT_TRUE(ParseLocalCorrection("0,0,1,2,3,4,5,1,2,3,4,5", LocalCorrectionEnd::Source, out));
  EXPECT_FALSE(out.HasTerms());
  double X = 123.5, Y = -7.25;
  ApplyLocalCorrection(out, X, Y);
  // With no terms the point is left as it was, offset included, even though the block's offset is
  // (4, 5).
  EXPECT_EQ(X, 123.5);
  EXPECT_EQ(Y, -7.25);
}

TEST(EngineOptionsTest, FindsItemsByExactName) {
  // " kor65=3" matches after its leading space. "xkor65" and "kor6" do not match, since names must
  // be equal in full. "Kor65" is a distinct name.
  const std::string options = "xkor65=4; kor65=3;localtrans=0,0,1,2;Kor65=5";
  EXPECT_EQ(FindOptionValue(options, "kor65"), "3");
  EXPECT_EQ(FindOptionValue(options, "localtrans"), "0,0,1,2");
  EXPECT_EQ(FindOptionValue(options, "Kor65"), "5");
  EXPECT_FALSE(FindOptionValue(options, "kor6").has_value());
  EXPECT_FALSE(FindOptionValue("", "kor65").has_value());

  struct Case {
    const char* options;
    int zone;
  };
  // Surrounding spaces are allowed. Non-integer, negative or empty values give zone 0, and an item
  // without '=' does not stop the search.
  const Case cases[] = {{"kor65=3", 3},      {"kor65= 2 ", 2}, {"kor65=abc", 0}, {"kor65=2.5", 0},
                        {"kor65=-1", 0},     {"kor65=", 0},    {"", 0},          {"kor65=7", 7},
                        {"a=1;kor65=5;b", 5}};
  for (const auto& c : cases) EXPECT_EQ(ReadKor65Zone(c.options), c.zone) << c.options;
}

}  // namespace
}  // namespace velmora
