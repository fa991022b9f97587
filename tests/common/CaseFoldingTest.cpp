#include <gtest/gtest.h>

#include "common/CaseFolding.h"
#include "common/IniFile.h"

namespace velmora {
namespace {

TEST(CaseFolding, PolishAndOtherLettersWithoutAToolkit) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"ĄĆĘŁŃÓŚŹŻ", "ąćęłńóśźż", true},
      {"ŻÓŁW", "żółw", true},
      {"ÀÉÎÕÜÞ", "àéîõüþ", true},
      {"ΑΒΓ", "αβγ", true},
      {"МОСКВА Ё", "москва ё", true},
      {"Ÿ", "ÿ", true},
      {"ł", "l", false},  // a different letter, not a case
      {"×", "÷", false},  // signs inside the Latin-1 letters have no case
      {"ß", "SS", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal) << c.a;
  // Bytes that are not UTF-8 stay as they are.
  EXPECT_EQ(LowerCaseUtf8("A\xB3Z"), "a\xB3z");
}

}  // namespace
}  // namespace velmora
