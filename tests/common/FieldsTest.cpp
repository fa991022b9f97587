/*
 * Checks the field splitter: runs of separators collapse by default, quotes group text and are
 * removed, and flags keep empty fields, ignore quotes or change which characters separate.
 */
#include <gtest/gtest.h>

#include "common/Fields.h"

namespace velmora {
namespace {

TEST(SplitFields, SeparatorsCollapseUnlessKept) {
  // Field indexes start at 1; index 0 and indexes past the last field give an empty string.
  EXPECT_EQ(GetField("a||b", 0, 1), "a");
  EXPECT_EQ(GetField("a||b", 0, 2), "b");
  EXPECT_EQ(FieldCount("a||b", 0), 2);
  EXPECT_EQ(GetField("a||b", KeepEmptyFields, 2), "");
  EXPECT_EQ(GetField("a||b", KeepEmptyFields, 3), "b");
  EXPECT_EQ(FieldCount("  a \t b\r\n", 0), 2);
  EXPECT_EQ(GetField("a b", 0, 3), "");
  EXPECT_EQ(GetField("a b", 0, 0), "");
}

TEST(SplitFields, QuotesGroupAndAreDropped) {
  EXPECT_EQ(GetField("\"x y\" z", 0, 1), "x y");
  EXPECT_EQ(GetField("\"x y\" z", 0, 2), "z");
  EXPECT_EQ(GetField("\"x y\" z", QuotesIgnored, 1), "x");
  // An unclosed quote runs to the end of the line and swallows the pipe.
  EXPECT_EQ(GetField("\"open quote | rest", 0, 1), "open quote | rest");
  EXPECT_EQ(GetField("\"#1992\" 1 2", 0, 1), "#1992");
}

TEST(SplitFields, FlagsChangeWhatSeparates) {
  EXPECT_EQ(FieldCount("a b", SpaceIsText), 1);
  EXPECT_EQ(FieldCount("a\x1f" "b", 0), 1);  // code 31 is an ordinary character
  EXPECT_EQ(FieldCount("a\x1e" "b", 0), 2);
  EXPECT_EQ(FieldCount("a}b", 0), 1);
  EXPECT_EQ(FieldCount("a}b", HighCharsSeparate), 2);
  // An empty last field is not counted, even when empty fields are kept.
  EXPECT_EQ(FieldCount("a|", KeepEmptyFields), 1);
  EXPECT_EQ(FieldCount("|a", KeepEmptyFields), 2);
}

TEST(SplitFields, StopsPastTheHighestIndex) {
  std::string line;
  for (int i = 0; i < 1500; ++i) line += "f ";
  // The count stops at kMaxFieldIndex + 1 though the line holds 1500 fields.
  EXPECT_EQ(FieldCount(line, 0), kMaxFieldIndex + 1);
  // With a highest index of 2 the result holds three entries, one more than the index.
  EXPECT_EQ(SplitFields("a b c d", 0, 2).size(), 3u);
}

}  // namespace
}  // namespace velmora
