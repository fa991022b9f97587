#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>
#include <QTimer>

#include "common/IniFile.h"
#include "common/Language.h"
#include "common/ProgramPaths.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

using test::MakeScratchFolder;
using test::ReadFile;
using test::WriteFile;

// A stand-in for a dialog control: a text, a number and a list of lines.
class Control : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString caption MEMBER caption)
  Q_PROPERTY(int number MEMBER number)
  Q_PROPERTY(QStringList items MEMBER items)
  Q_PROPERTY(double ratio MEMBER ratio)

 public:
  Control(const char* name, QObject* parent) : QObject(parent) { setObjectName(name); }
  QString caption;
  int number = 0;
  QStringList items;
  double ratio = 0;
};

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("lang");
    language_.SetSeparator(";");
  }
  std::string LanguageFile(const std::string& text) {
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
  EXPECT_EQ(ReadFile(path), "[Messages]\nold=x\nnewkey=Nowy#13tekst\n");
  EXPECT_EQ(language_.TranslateUserMessage2("old", "d"), "x");  // present keys are left alone
  EXPECT_EQ(ReadFile(path), "[Messages]\nold=x\nnewkey=Nowy#13tekst\n");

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
  EXPECT_EQ(Language().Separator(), ";");
  EXPECT_TRUE(Language().LanguageFile.empty());
}

TEST_F(LanguageTest, TranslateAppliesPathsToTheObjectTree) {
  QObject form;
  form.setObjectName("WaitFrm");
  auto* panel = new Control("Panel1", &form);
  auto* label = new Control("Label1", panel);  // below another control: still found
  auto* button = new Control("BtnAbort", &form);
  QTimer timer(&form);
  timer.setObjectName("Timer1");
  LanguageFile(
      "[Translations]\n"
      "waitfrm.label1.Caption=Waiting#13please\n"
      " WaitFrm . BtnAbort . caption = Abort; now \n"
      "WaitFrm.BtnAbort.number=42\n"
      "WaitFrm.Panel1.items=a; b ;c;\n"
      "WaitFrm.Label1.items=only one\n"
      "WaitFrm.Panel1.number=forty\n"
      "WaitFrm.Timer1.interval=250\n"
      "WaitFrm.Nobody.caption=x\n"
      "Other.Label1.caption=x\n"
      "WaitFrm.Label1.NoSuchProperty=x\n"
      "WaitFrm.Panel1.caption=\n"
      "caption=a path without a component\n"
      "WaitFrm.objectName=WaitForm\n");
  panel->caption = "unchanged";
  int before = 0, after = 0;
  language_.OnBeforeTranslation = [&] { ++before; };
  language_.OnAfterTranslation = [&] { ++after; };
  const auto failed = language_.Translate({&form});

  EXPECT_EQ(label->caption, "Waiting\nplease");
  EXPECT_EQ(button->caption, "Abort; now");  // a text property keeps the separator
  EXPECT_EQ(button->number, 42);
  EXPECT_EQ(panel->items, (QStringList{"a", "b", "c"}));
  EXPECT_EQ(label->items, (QStringList{"only one"}));
  EXPECT_EQ(timer.interval(), 250);
  EXPECT_EQ(panel->caption, "unchanged");  // empty value changes nothing
  EXPECT_EQ(panel->number, 0);
  EXPECT_EQ(failed, (std::vector<std::string>{"WaitFrm.Panel1.number"}));
  EXPECT_EQ(form.objectName(), "WaitForm");  // the form's own property
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(language_.Properties.size(), 13u);  // reloaded from the file
}

TEST_F(LanguageTest, UsePropertiesAndOnTranslate) {
  QObject form;
  form.setObjectName("Dlg");
  auto* edit = new Control("Edit1", &form);
  edit->caption = "stare";
  LanguageFile("[Translations]\nDlg.Edit1.caption=new\nDlg.Edit1.number=7\n");
  language_.UseProperties = true;
  language_.Properties = {"Dlg.Edit1.caption", "  "};
  std::string seenOld;
  language_.OnTranslate = [&](QObject* component, const std::string& property,
                              const std::string& oldValue, std::string& newValue) {
    EXPECT_EQ(component, edit);
    EXPECT_EQ(property, "caption");
    seenOld = oldValue;
    newValue += "!";
  };
  EXPECT_TRUE(language_.Translate({&form}).empty());
  EXPECT_EQ(seenOld, "stare");
  EXPECT_EQ(edit->caption, "new!");
  EXPECT_EQ(edit->number, 0);  // not among the properties to apply
}

TEST_F(LanguageTest, NoLanguageFileChangesNothing) {
  QObject form;
  form.setObjectName("Dlg");
  auto* edit = new Control("Edit1", &form);
  edit->caption = "bez zmian";
  EXPECT_TRUE(language_.Translate({&form}).empty());
  EXPECT_EQ(edit->caption, "bez zmian");
  EXPECT_TRUE(language_.Properties.empty());
}

TEST_F(LanguageTest, LanguageNameFromLanguagesIni) {
  SetProgramFilePath((folder_ / "velmora").string());
  EXPECT_EQ(LanguageName(), "Polski");
  EXPECT_TRUE(StandardTextsArePolish());
  WriteFile(folder_ / "Languages.ini", "[Language]\r\nName=English\r\n");
  EXPECT_EQ(LanguageName(), "English");
  EXPECT_FALSE(StandardTextsArePolish());
  WriteFile(folder_ / "Languages.ini", "[Language]\nName=polski\n");
  EXPECT_FALSE(StandardTextsArePolish());  // exactly "Polski"
  SetProgramFilePath("");
}

}  // namespace
}  // namespace velmora

#include "LanguageTest.moc"
