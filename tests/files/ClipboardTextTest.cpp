// The clipboard's text through the text-file transformer: every character and
// line end kept, a final line break, points left counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeTransforms.h"
#include "files/ClipboardText.h"

namespace velmora {
namespace {

using test::ShiftTransform;

// One case: a label printed on failure, the clipboard text given, and the exact text expected
// back.
struct ClipboardCase {
  const char* what;
  std::string in;
  std::string out;
};

TEST(ClipboardText, KeepsEveryCharacterAndLineEndAndEndsWithALineBreak) {
  // A missing final line break is added using the last line end seen in the text: CR LF, LF or a
  // lone CR. LF is used when the text has none, and nothing is added when the text already ends
  // with one.
  const std::vector<ClipboardCase> cases = {
      {"empty text: one empty line", "", "\n"},
      {"LF kept, last line given one", "1 5763474.73 7500124.15\n2 5763480.00 7500130.00",
       "1 5763574.73 7499924.15\n2 5763580.00 7499930.00\n"},
      {"CR LF kept, last line given one", "1 5763474.73 7500124.15\r\nkoniec",
       "1 5763574.73 7499924.15\r\nkoniec\r\n"},
      {"a final line break is not doubled", "1 5763474.73 7500124.15\r\n\r\n",
       "1 5763574.73 7499924.15\r\n\r\n"},
      {"mixed line ends each kept; the last one used", "a\r\nb\nc", "a\r\nb\nc\n"},
      {"a lone CR (old Mac text)", "1 5763474.73 7500124.15\rx", "1 5763574.73 7499924.15\rx\r"},
      {"Polish letters", "Łódź 5763474,73;7500124,15;Żółć gęślą jaźń",
       "Łódź 5763574,73;7499924,15;Żółć gęślą jaźń\n"},
      {"characters no 8-bit code page holds",
       "→ 5763474.73\t7500124.15 ☺ 𝛼 日本 Ωμέγα Щука ß€\n",
       "→ 5763574.73\t7499924.15 ☺ 𝛼 日本 Ωμέγα Щука ß€\n"},
      {"a non-breaking space is no blank", "5763474.73\u00a07500124.15", "5763574.73\u00a07499924.15\n"},
  };
  for (const ClipboardCase& c : cases) {
    // A new transform per case keeps state from one case out of the next.
    ShiftTransform shift;
    const ClipboardTextResult result = TransformClipboardText(c.in, shift);
    // The error text is streamed so a failing case shows why the run stopped.
    EXPECT_TRUE(result.run.ok) << c.what << ": " << result.run.error;
    EXPECT_EQ(result.text, c.out) << c.what;
  }
}

TEST(ClipboardText, PointsLeftKeepTheirTextAndAreCountedInTheClosingMessage) {
  ShiftTransform shift;
  // The third point (X 6100000) fails. Its shifted Y, 7499924.15, lies inside the area, so failing
  // is what leaves it.
  shift.failWhen = [](double x, double) { return x > 6000000; };
  // Point 2 comes out at Y 7500000.00, above the area's 7499950, so it is left although the
  // transform succeeded.
  shift.targetArea = {5000000, 7000000, 6500000, 7499950};  // shifted Y below 7499950 only
  const std::string in =
      "1 5763474.73 7500124.15\n"    // result Y 7499924.15: inside the target area
      "2 5763474.73 7500200.00\n"    // result Y 7500000.00: outside, kept
      "3 6100000.00 7500124.15\n";   // the transformation fails, kept
  const ClipboardTextResult result = TransformClipboardText(in, shift);
  ASSERT_TRUE(result.run.ok) << result.run.error;
  EXPECT_EQ(result.text,
            "1 5763574.73 7499924.15\n"
            "2 5763474.73 7500200.00\n"
            "3 6100000.00 7500124.15\n");
  // One of three points is transformed and two are left. Only the out-of-area one is also counted
  // as outside; the failed one counts only as left.
  EXPECT_EQ(result.run.pointsTransformed, 1u);
  EXPECT_EQ(result.run.pointsLeft, 2u);
  EXPECT_EQ(result.run.pointsOutsideArea, 1u);
  // The message joins its two sentences with a lone CR. It carries the left count, 2, and in
  // parentheses the out-of-area count, 1.
  EXPECT_EQ(ClipboardDoneText(result.run),
            "Schowek przetransformowany.\rNiektórych punktów nie udało się przetransformować; "
            "pozostały bez zmian: 2 (1 poza obszarem układu)");

  // With no point left, the message is only its first sentence.
  ShiftTransform plain;
  const ClipboardTextResult clean = TransformClipboardText("1 5763474.73 7500124.15", plain);
  EXPECT_EQ(ClipboardDoneText(clean.run), "Schowek przetransformowany.");
}

}  // namespace
}  // namespace velmora
