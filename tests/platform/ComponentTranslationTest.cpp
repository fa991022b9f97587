/*
 * Drives TranslateComponents over small Qt object trees built from Control objects and a QTimer,
 * feeding it a language file written by the fixture. Each line under [Translations] names a path
 * of form, component and property. The tests show how that path is matched to objects, how the
 * text is turned into a property value, and that the paths which could not be applied come back in
 * a list. TLanguage's separator, its UseProperties and Properties fields, and its before and after
 * callbacks steer the pass. An optional handler may change each value before it is set.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>
#include <QTimer>

#include "common/Language.h"
#include "platform/ComponentTranslation.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

using test::MakeScratchFolder;
using test::WriteFile;

// A stand-in for a dialog control: a text, a number and a list of lines.
class Control : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString caption MEMBER caption)
  Q_PROPERTY(int number MEMBER number)
  Q_PROPERTY(QStringList items MEMBER items)
  Q_PROPERTY(double ratio MEMBER ratio)

 public:
  // The Q_PROPERTY MEMBER declarations make these fields settable by name through Qt's property
  // system, and that is the only way the translator can reach them.
  Control(const char* name, QObject* parent) : QObject(parent) { setObjectName(name); }
  QString caption;
  int number = 0;
  QStringList items;
  double ratio = 0;
};

class ComponentTranslationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("lang");
    // With ";" as separator, a list property such as items is split on it, while a QString
    // property keeps the ";" in its text.
    language_.SetSeparator(";");
  }
  // Writes the file and points language_ at it; TranslateComponents reads it from there on each
  // call.
  std::string LanguageFile(const std::string& text) {
    language_.LanguageFile = WriteFile(folder_ / "en.lng", text).string();
    return language_.LanguageFile;
  }
  std::filesystem::path folder_;
  TLanguage language_;
};

TEST_F(ComponentTranslationTest, TranslateAppliesPathsToTheObjectTree) {
  QObject form;
  form.setObjectName("WaitFrm");
  auto* panel = new Control("Panel1", &form);
  auto* label = new Control("Label1", panel);  // below another control: still found
  auto* button = new Control("BtnAbort", &form);
  QTimer timer(&form);
  timer.setObjectName("Timer1");
  // The paths show the matching rules. Case is ignored ("waitfrm.label1.Caption"). Spaces around
  // the parts are trimmed. "#13" becomes a newline. A QTimer's own property is reached like any
  // other. Unknown forms, components or properties are skipped without being reported.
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
  // Only the form is passed in, and every object below it is searched by name.
  const auto failed = TranslateComponents(language_, {&form});

  EXPECT_EQ(label->caption, "Waiting\nplease");
  EXPECT_EQ(button->caption, "Abort; now");  // a text property keeps the separator
  EXPECT_EQ(button->number, 42);
  // "a; b ;c;" is split on ";", each item is trimmed, and the empty item after the trailing
  // separator is dropped.
  EXPECT_EQ(panel->items, (QStringList{"a", "b", "c"}));
  EXPECT_EQ(label->items, (QStringList{"only one"}));
  EXPECT_EQ(timer.interval(), 250);
  EXPECT_EQ(panel->caption, "unchanged");  // empty value changes nothing
  EXPECT_EQ(panel->number, 0);
  // Only a value that cannot be converted, "forty" for an int, counts as failed; names that match
  // nothing do not.
  EXPECT_EQ(failed, (std::vector<std::string>{"WaitFrm.Panel1.number"}));
  EXPECT_EQ(form.objectName(), "WaitForm");  // the form's own property
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(language_.Properties.size(), 13u);  // reloaded from the file
}

TEST_F(ComponentTranslationTest, UsePropertiesAndOnTranslate) {
  QObject form;
  form.setObjectName("Dlg");
  auto* edit = new Control("Edit1", &form);
  edit->caption = "stare";
  LanguageFile("[Translations]\nDlg.Edit1.caption=new\nDlg.Edit1.number=7\n");
  // With UseProperties set, only the paths in Properties are applied, so Dlg.Edit1.number is left
  // alone. The blank entry matches no path.
  language_.UseProperties = true;
  language_.Properties = {"Dlg.Edit1.caption", "  "};
  std::string seenOld;
  // The handler gets the component, the bare property name and the old value, and may rewrite
  // newValue before it is set.
  const TranslateHandler onTranslate = [&](QObject* component, const std::string& property,
                                           const std::string& oldValue, std::string& newValue) {
    EXPECT_EQ(component, edit);
    EXPECT_EQ(property, "caption");
    seenOld = oldValue;
    newValue += "!";
  };
  EXPECT_TRUE(TranslateComponents(language_, {&form}, onTranslate).empty());
  EXPECT_EQ(seenOld, "stare");
  EXPECT_EQ(edit->caption, "new!");
  EXPECT_EQ(edit->number, 0);  // not among the properties to apply
}

// language_.LanguageFile is never set here, so nothing is read and no path is applied.
TEST_F(ComponentTranslationTest, NoLanguageFileChangesNothing) {
  QObject form;
  form.setObjectName("Dlg");
  auto* edit = new Control("Edit1", &form);
  edit->caption = "bez zmian";
  EXPECT_TRUE(TranslateComponents(language_, {&form}).empty());
  EXPECT_EQ(edit->caption, "bez zmian");
  EXPECT_TRUE(language_.Properties.empty());
}

}  // namespace
}  // namespace velmora

#include "ComponentTranslationTest.moc"
