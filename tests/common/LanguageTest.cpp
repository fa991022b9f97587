/*
 * Tests TLanguage, which reads message texts from an INI-style language file, and the language
 * name read from Languages.ini beside the program. Each test gets its own scratch folder. The
 * fixture's LanguageFile helper writes en.lng there and points the fixture's own TLanguage at it,
 * so no test changes the file of the global Language() object.
 */
#include <gtest/gtest.h>

#include "common/IniFile.h"
#include "common/Language.h"
#include "common/ProgramPaths.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

using test::MakeScratchFolder;
using test::ReadFile;
using test::WriteFile;

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("lang");
    // The separator is set on this instance only, so each test starts from ";" while Language()
    // keeps its own value.
    language_.SetSeparator(";");
  }
  std::string LanguageFile(const std::string& text) {
    // Returns the path so a test can read the file back after TranslateUserMessage2 has added keys
    // to it.
    language_.LanguageFile = WriteFile(folder_ / "en.lng", text).string();
    return language_.LanguageFile;
  }
  std::filesystem::path folder_;
  TLanguage language_;
};

TEST_F(LanguageTest, MessagesFromTheFileOrTheDefault) {
  LanguageFile(
      "[Messages]\n"
      "updmsg1=You have the newest version.\n"
      "Empty=\n"
      "Lines=one#13two#10three\n");
  struct Case {
    const char* key;
    const char* defaultText;
    const char* expected;
  } cases[] = {
      {"updmsg1", "Masz...", "You have the newest version."},
      {"UPDMSG1", "Masz...", "You have the newest version."},  // keys ignore letter case
      {"Empty", "domyślny", "domyślny"},                         // an empty value: the default
      {"Lines", "", "one\rtwo\nthree"},
      {"missing", "a#13b", "a\rb"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(language_.TranslateUserMessage2(c.key, c.defaultText), c.expected) << c.key;
}

TEST_F(LanguageTest, CreateEmptyMessagesKeysOnlyInAnExistingFile) {
  const std::string path = LanguageFile("[Messages]\nold=x\n");
  language_.CreateEmptyMessagesKeys = true;
  EXPECT_EQ(language_.TranslateUserMessage2("newkey", "Nowy#13tekst"), "Nowy\rtekst");
  // A missing key is appended with the default in its raw form, with #13 unconverted, while the
  // caller gets the converted text.
  EXPECT_EQ(ReadFile(path), "[Messages]\nold=x\nnewkey=Nowy#13tekst\n");
  EXPECT_EQ(language_.TranslateUserMessage2("old", "d"), "x");  // present keys are left alone
  EXPECT_EQ(ReadFile(path), "[Messages]\nold=x\nnewkey=Nowy#13tekst\n");

  // With no file at this path, nothing is created even though CreateEmptyMessagesKeys is still on.
  language_.LanguageFile = (folder_ / "missing.lng").string();
  EXPECT_EQ(language_.TranslateUserMessage2("newkey", "d"), "d");
  EXPECT_FALSE(std::filesystem::exists(language_.LanguageFile));
}

TEST_F(LanguageTest, SeparatorBlankMeansComma) {
  struct Case {
    const char* given;
    const char* kept;
  } cases[] = {{"", ","}, {"   ", ","}, {";", ";"}, {" | ", " | "}};
  for (const auto& c : cases) {
    language_.SetSeparator(c.given);
    EXPECT_EQ(language_.Separator(), c.kept) << "'" << c.given << "'";
  }
  // The global Language() has state of its own: ";" and no language file, untouched by the
  // SetSeparator calls above.
  EXPECT_EQ(Language().Separator(), ";");
  EXPECT_TRUE(Language().LanguageFile.empty());
}

TEST_F(LanguageTest, LanguageNameFromLanguagesIni) {
  SetProgramFilePath((folder_ / "velmora").string());
  // With no Languages.ini in the program folder, the name is "Polski".
  EXPECT_EQ(LanguageName(), "Polski");
  EXPECT_TRUE(StandardTextsArePolish());
  // Languages.ini is looked for in the program folder, here folder_, and CRLF line ends are read
  // too.
  WriteFile(folder_ / "Languages.ini", "[Language]\r\nName=English\r\n");
  EXPECT_EQ(LanguageName(), "English");
  EXPECT_FALSE(StandardTextsArePolish());
  WriteFile(folder_ / "Languages.ini", "[Language]\nName=polski\n");
  EXPECT_FALSE(StandardTextsArePolish());  // exactly "Polski"
  // Clears the override so later tests see the running test program's path again.
  SetProgramFilePath("");
}

}  // namespace
}  // namespace velmora
