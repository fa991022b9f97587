/*
 * Transforms a fixture file forward with a built-in transformation and back again. It then checks
 * that only numbers changed, and each by at most one unit of its last written decimal. The text
 * fixture and the DXF fixture each go through ExpectRoundTrip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BuiltInTransform.h"
#include "common/Numbers.h"
#include "files/FileReplacement.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-'; }

// Empty when `after` equals `before` except that numbers may differ by one
// unit of their last decimal; else a description of the first difference.
std::string DifferenceBeyondLastDecimal(const std::string& before, const std::string& after) {
  std::size_t i = 0, j = 0;
  while (i < before.size() && j < after.size()) {
    if (!IsNumberChar(before[i]) || !IsNumberChar(after[j])) {
      if (before[i] != after[j]) return "text differs at byte " + std::to_string(i);
      ++i, ++j;
      continue;
    }
    std::size_t i2 = i, j2 = j;
    while (i2 < before.size() && IsNumberChar(before[i2])) ++i2;
    while (j2 < after.size() && IsNumberChar(after[j2])) ++j2;
    const std::string a = before.substr(i, i2 - i), b = after.substr(j, j2 - j);
    if (a != b) {
      const std::size_t mark = a.find_first_of(".,");
      const int decimals = mark == std::string::npos ? 0 : static_cast<int>(a.size() - mark - 1);
      const double unit = std::pow(10.0, -decimals);
      const double gap = std::fabs(static_cast<double>(ParseNumber(a) - ParseNumber(b)));
      // The factor 1.0001 allows for the floating-point error in the gap between two parsed values
      // one unit apart.
      if (a.size() != b.size() || gap > unit * 1.0001) return "number " + a + " came back as " + b;
    }
    i = i2, j = j2;
  }
  // If one text still has bytes left after the other ends, they differ in length.
  return i == before.size() && j == after.size() ? "" : "lengths differ";
}

void ExpectRoundTrip(const fs::path& fixture, const std::string& name) {
  const fs::path file = test::MakeScratchFolder("roundtrip") / name;
  fs::copy_file(fixture, file);
  const std::string original = test::ReadFile(file);
  test::BuiltInTransform forward("2000/7", "1992", test::kWindow2000Zone7);
  test::BuiltInTransform back("1992", "2000/7", test::kWindow1992);
  ASSERT_TRUE(forward.Loaded() && back.Loaded());

  const FileTransformResult there = TransformFileInPlace(file, forward);
  ASSERT_TRUE(there.ok) << there.error;
  const std::string in1992 = test::ReadFile(file);
  EXPECT_NE(in1992, original);
  const FileTransformResult home = TransformFileInPlace(file, back);
  ASSERT_TRUE(home.ok) << home.error;
  // Every point that went forward must come back, and neither direction may leave a point
  // unchanged.
  EXPECT_EQ(there.pointsTransformed, home.pointsTransformed);
  EXPECT_EQ(there.pointsLeft + home.pointsLeft, 0u);
  EXPECT_EQ(DifferenceBeyondLastDecimal(original, test::ReadFile(file)), "") << in1992;
}

TEST(RoundTrip, TextFileFrom2000Zone7To1992AndBack) {
  ExpectRoundTrip(fs::path(VELMORA_TEST_DATA) / "files" / "survey_2000_7.txt", "survey.txt");
}

TEST(RoundTrip, DxfFileFrom2000Zone7To1992AndBack) {
  ExpectRoundTrip(fs::path(VELMORA_TEST_DATA) / "files" / "plan_2000_7.dxf", "plan.DXF");
}

}  // namespace
}  // namespace velmora
