// The English language file: chosen in Languages.ini, it leaves no Polish
// caption, hint or menu text on the main window, and keyed messages follow.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <set>

#include "GuiFixture.h"
#include "app/CadLinkDialogs.h"
#include "app/FileChooser.h"
#include "app/PointDatabaseCommands.h"
#include "app/TDalveroFrm.h"
#include "app/TPointListWindow.h"
#include "common/ProgramPaths.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

// Every text the window shows: name of the object, then its text.
std::multimap<std::string, std::string> WindowTexts(QWidget& window) {
  // A multimap, since one object can give several texts, such as a button's text and tooltip or
  // each tab title.
  std::multimap<std::string, std::string> texts;
  auto add = [&](const QObject* o, const QString& text) {
    // Blank and whitespace-only texts are not collected.
    if (!text.trimmed().isEmpty()) texts.emplace(o->objectName().toStdString(), text.toStdString());
  };
  for (const QObject* o : window.findChildren<QObject*>()) {
    if (auto* b = qobject_cast<const QAbstractButton*>(o)) {
      add(o, b->text());
      add(o, b->toolTip());
    } else if (auto* l = qobject_cast<const QLabel*>(o)) {
      add(o, l->text());
    } else if (auto* g = qobject_cast<const QGroupBox*>(o)) {
      add(o, g->title());
    } else if (auto* m = qobject_cast<const QMenu*>(o)) {
      add(o, m->title());
    } else if (auto* a = qobject_cast<const QAction*>(o)) {
      // An action that owns a submenu is skipped, and the submenu's title comes from its QMenu
      // instead.
      if (!a->menu()) add(o, a->text());
    } else if (auto* t = qobject_cast<const QTabWidget*>(o)) {
      for (int i = 0; i < t->count(); ++i) add(o, t->tabText(i));
    } else if (auto* c = qobject_cast<const QComboBox*>(o)) {
      // Of the combo boxes, only ComboBoxTransMet has its items collected.
      if (o->objectName() == "ComboBoxTransMet")
        for (int i = 0; i < c->count(); ++i) add(o, c->itemText(i));
    } else if (auto* tree = qobject_cast<const QTreeWidget*>(o)) {
      for (int i = 0; i < tree->columnCount(); ++i) add(o, tree->headerItem()->text(i));
    } else if (auto* table = qobject_cast<const QTableView*>(o)) {
      for (int i = 0; i < table->model()->columnCount(); ++i)
        add(o, table->model()->headerData(i, Qt::Horizontal).toString());
    } else if (auto* memo = qobject_cast<const QPlainTextEdit*>(o)) {
      add(o, memo->toPlainText());
    }
  }
  return texts;
}

bool HasPolishLetter(const std::string& text) {
  // The letters are UTF-8 byte sequences, searched for as substrings of the UTF-8 text.
  for (const char* letter : {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż", "Ł", "Ś", "Ż"})
    if (text.find(letter) != std::string::npos) return true;
  return false;
}

class LanguageTest : public GuiTest {
 protected:
  void TearDown() override {
    GuiTest::TearDown();
    // The program path goes back to its value from before the test, after the base TearDown has
    // destroyed the program.
    SetProgramFilePath(savedProgram_);
  }
  void ChooseEnglish() {
    const auto folder = MakeScratchFolder("program");
    // Languages.ini names English, and English.lng is copied beside it from the source data. The
    // program path then points at a file in that same folder.
    WriteFile(folder / "Languages.ini", "[Language]\nName=English\n");
    std::filesystem::copy_file(std::filesystem::path(VELMORA_SOURCE_DATA) / "English.lng",
                               folder / "English.lng");
    SetProgramFilePath((folder / "velmora").string());
  }
  // Does what opens a modal dialog, and gives that dialog's title and the texts
  // of its named components, closing it again.
  struct DialogTexts {
    std::string title;
    std::multimap<std::string, std::string> texts;
  };
  // The zero timer is queued before open runs and fires inside the dialog's modal loop. It reads
  // the active modal widget's title and texts, then closes the dialog so open returns. If no modal
  // widget is active at that moment, the result stays empty.
  static DialogTexts OpenedDialogTexts(const std::function<void()>& open) {
    DialogTexts seen;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) return;
      seen.title = dialog->windowTitle().toStdString();
      seen.texts = WindowTexts(*dialog);
      dialog->close();
    });
    open();
    return seen;
  }
  // Read when the fixture is built, before ChooseEnglish changes the path.
  std::string savedProgram_ = ProgramFilePath();
};

TEST_F(LanguageTest, EnglishLeavesNoPolishTextOnTheMainWindow) {
  Start(CopyOfShippedCatalogue());
  const auto polish = WindowTexts(program->Window());
  std::set<std::string> polishTexts;
  for (const auto& [name, text] : polish) polishTexts.insert(text);
  // Makes sure the Polish texts were collected, so the comparisons below have something to
  // compare.
  ASSERT_TRUE(polishTexts.count("Przelicz"));
  // The Polish program is destroyed before the English one starts.
  program.reset();

  ChooseEnglish();
  Start(CopyOfShippedCatalogue());
  // Texts that are the same in both languages.
  const std::set<std::string> neutral = {"X:", "Y:", "Zoom", "Start !", "Status", "Xp", "Yp",
                                         "Xw", "Yw", "Import CSV...", "0,000", "0"};
  const auto english = WindowTexts(program->Window());
  // Equal counts in both languages show that no text was dropped.
  EXPECT_EQ(english.size(), polish.size());
  for (const auto& [name, text] : english) {
    EXPECT_FALSE(HasPolishLetter(text)) << name << ": " << text;
    if (!neutral.count(text)) {
      // Apart from the neutral ones, no English text may match any text seen on the Polish window.
      EXPECT_FALSE(polishTexts.count(text)) << name << ": " << text;
    }
  }
  EXPECT_EQ(Find<QAbstractButton>("BtnCalculate")->text(), "Calculate");
  EXPECT_EQ(Find<QComboBox>("ComboBoxTransMet")->currentIndex(), 0);

  Trigger("MenuItemPointsFromLines");
  // A command that is not available yet answers with an English information box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Information");
  EXPECT_EQ(boxes[0].text, "This function is not available yet.");
}

TEST_F(LanguageTest, TheSystemsDialogIsTranslatedToo) {
  ChooseEnglish();
  Start(CopyOfShippedCatalogue());
  auto [title, texts] = OpenedDialogTexts([&] { Trigger("MenuItemManageSystems"); });
  EXPECT_EQ(title, "Coordinate systems management");
  // MenuItemRestoreDefaults gives exactly one text in the dialog.
  EXPECT_EQ(texts.count("MenuItemRestoreDefaults"), 1u);
  for (const auto& [name, text] : texts) {
    EXPECT_FALSE(HasPolishLetter(text)) << name << ": " << text;
    EXPECT_NE(text, "Anuluj") << name;
  }
}

TEST_F(LanguageTest, TheCadLinkDialogsAreTranslatedToo) {
  ChooseEnglish();
  Start(CopyOfShippedCatalogue());
  auto [title, texts] = OpenedDialogTexts([&] { Trigger("MenuItemCadSettings"); });
  EXPECT_EQ(title, "CAD platform settings");
  EXPECT_EQ(texts.count("CheckLock"), 8u);  // one on each platform's tab
  EXPECT_EQ(texts.find("CheckAutoSettings")->second, "use automatic settings");
  for (const auto& [name, text] : texts) {
    EXPECT_FALSE(HasPolishLetter(text)) << name << ": " << text;
    EXPECT_NE(text, "Anuluj") << name;
    EXPECT_NE(text, "Ogólne") << name;
  }

  // A link-dialogs object built on its own, with no parent, so the run-error dialog is checked
  // outside the main window.
  QtLinkDialogs dialogs(nullptr, "Velmora", {});
  texts = OpenedDialogTexts([&] { dialogs.ShowRunError("Velmora"); }).texts;
  EXPECT_EQ(texts.find("LinkSupport")->second, "Technical support...");
  for (const auto& [name, text] : texts) EXPECT_FALSE(HasPolishLetter(text)) << name << ": " << text;
}

class SurveyChooser : public FileChooser {
 public:
  QStringList OpenFiles(QWidget*, const QString&, bool) override {
    // The open dialog always returns the sample survey path.
    return {VELMORA_SAMPLE_SURVEY};
  }
  QString SaveFile(QWidget*, const QString&, const QString&) override { return {}; }
};

TEST_F(LanguageTest, ThePointListWindowIsTranslatedToo) {
  ChooseEnglish();
  Start(CopyOfShippedCatalogue());
  program->Window().SetFileChooser(std::make_unique<SurveyChooser>());
  // The shipped point library is the locator's answer, set before Attach and Show.
  program->Window().PointDatabase().SetLibraryLocator([] { return VELMORA_SHIPPED_POINT_LIBRARY; });
  program->Window().PointDatabase().Attach();
  program->Window().PointDatabase().Show();
  TPointListWindow* list = program->Window().PointDatabase().PointListWindow();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->windowTitle(), "Coordinate database");
  // The column headings are checked in order.
  EXPECT_EQ(list->Columns(), (QStringList{"No.", "X", "Y", "H", "Code"}));
  EXPECT_EQ(list->findChild<QLineEdit*>("EditSearch")->placeholderText(), "Search...");
}

}  // namespace
}  // namespace velmora::test
