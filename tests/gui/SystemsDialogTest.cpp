// "Zarządzanie układami współrzędnych" driven through its widgets: marks,
// moving (also held down), the filter and its clear button, the context menu,
// "OK" and "Anuluj", and the main window's lists after the dialog.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>

#include "GuiFixture.h"
#include "app/TProjectionsFrm.h"
#include "session/SystemsEditing.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Two comment lines (one starting with "#", one with ";"), then three active systems and C
// switched off by a leading "#". "UTM 34N" is quoted because it contains a space. B and UTM 34N
// carry EPSG codes 2180 and 32634; A and C carry 0, and the dialog shows them without a code.
constexpr const char* kCatalogue =
    "# Układy do testu\n"
    "; uwaga\n"
    "A 0 0 1 1 0 \"+proj=longlat +ellps=GRS80\"\n"
    "B 0 0 1 1 2180 \"+proj=longlat +ellps=GRS80\"\n"
    "\"UTM 34N\" 0 0 1 1 32634 \"+proj=longlat +ellps=GRS80\"\n"
    "#C 0 0 1 1 0 \"+proj=longlat +ellps=GRS80\"\n";

class SystemsDialogTest : public GuiTest {
 protected:
  // Removing the user's copy under XDG_CONFIG_HOME means the dialog copies this test's catalogue
  // afresh, so no test sees another test's edits.
  void SetUp() override {
    GuiTest::SetUp();
    // Every test starts without the user's copy of the catalogue.
    fs::remove_all(fs::path(std::getenv("XDG_CONFIG_HOME")) / "Zelmat/Common/Transf");
    Start(WriteFile(MakeScratchFolder("systems") / "proj.txt", kCatalogue));
  }
  void TearDown() override {
    // The dialog holds a reference to editing_, so it is destroyed first.
    dialog_.reset();  // before the window that is its parent
    editing_.reset();
    GuiTest::TearDown();
  }

  // The dialog shown on its own, the editor opener recording its paths.
  void OpenDialog() {
    editing_ = std::make_unique<SystemsEditing>(program->Link().GetWorkspace().SystemCatalogue());
    // Open must succeed before the dialog can be built on this editing object.
    ASSERT_TRUE(editing_->Open());
    dialog_ = std::make_unique<TProjectionsFrm>(
        *editing_, program->Dialogs(),
        [this](const std::string& path) {
          opened_.push_back(path);
          // Only the first editor start reports success, so a second "edit file" shows the failure
          // message.
          return opened_.size() == 1;
        },
        &program->Window());
    dialog_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
  }

  template <class T>
  T* In(QWidget* dialog, const char* name) {
    // A missing child records a failure that names it; the pointer returned is still null.
    T* found = dialog->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QListWidget* List(QWidget* dialog) { return In<QListWidget>(dialog, "CheckListBoxProjections"); }

  static std::vector<std::string> Entries(QListWidget* list) {
    std::vector<std::string> texts;
    // Each row becomes "[x] " or "[ ] " followed by its text, so the whole list, marks and order
    // together, can be compared in one check.
    for (int row = 0; row < list->count(); ++row)
      texts.push_back((list->item(row)->checkState() == Qt::Checked ? "[x] " : "[ ] ") +
                      list->item(row)->text().toStdString());
    return texts;
  }
  // A click on the entry selects it; the space bar flips its mark.
  static void ClickEntry(QListWidget* list, int row) {
    // Clicks the centre of the item's rectangle, given in viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  static void FlipMark(QListWidget* list, int row) {
    ClickEntry(list, row);
    QTest::keyClick(list, Qt::Key_Space);
  }
  std::string UserCatalogue() {
    return ReadFile(fs::path(std::getenv("XDG_CONFIG_HOME")) / "Zelmat/Common/Transf/proj.txt");
  }
  std::vector<std::string> ComboEntries(const char* name) {
    std::vector<std::string> texts;
    auto* combo = Find<QComboBox>(name);
    for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i).toStdString());
    return texts;
  }

  // Closes a modal dialog a failed check left open, so the test ends.
  static std::unique_ptr<QTimer> CloseDialogLater() {
    // If a failed check leaves a modal dialog open, Trigger would never return. After 10 s this
    // closes whatever modal window is active. Because the timer is owned by a unique_ptr, it stops
    // when the test's guard goes out of scope.
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, [] {
      if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    timer->start(10000);
    return timer;
  }

  std::unique_ptr<SystemsEditing> editing_;
  std::unique_ptr<TProjectionsFrm> dialog_;
  std::vector<std::string> opened_;
};

TEST_F(SystemsDialogTest, ListsMarksAndReordersAndTheMainWindowFollowsAfterOk) {
  Choose("ComboBoxProj1", "UTM 34N");
  Choose("ComboBoxProj2", "A");
  bool driven = false;
  const auto guard = CloseDialogLater();
  // With a delay of 0, this runs once the dialog's modal event loop is running inside Trigger. An
  // ASSERT in here returns only from the lambda, so driven stays false and the check after Trigger
  // catches it.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Zarządzanie układami współrzędnych");
    QListWidget* list = List(dialog);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"[x] A", "[x] B (EPSG:2180)",
                                                      "[x] UTM 34N (EPSG:32634)", "[ ] C"}));
    auto* ok = In<QPushButton>(dialog, "BtnOK");
    auto* up = In<QToolButton>(dialog, "BtnMoveUp");
    auto* down = In<QToolButton>(dialog, "BtnMoveDown");
    // Right after opening nothing has changed and nothing is selected, so OK and both move buttons
    // are disabled.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());

    FlipMark(list, 0);  // A off
    FlipMark(list, 3);  // C on
    EXPECT_TRUE(ok->isEnabled());
    // Held down, "Przesuń w dół" carries A to the bottom and stops there.
    ClickEntry(list, 0);
    EXPECT_TRUE(down->isEnabled());
    // Held for 600 ms, the button repeats and carries A from row 0 down three rows. Moving keeps A
    // selected; at the last row only "up" stays enabled.
    QTest::mousePress(down, Qt::LeftButton);
    QTest::qWait(600);
    QTest::mouseRelease(down, Qt::LeftButton);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"[x] B (EPSG:2180)", "[x] UTM 34N (EPSG:32634)",
                                                      "[x] C", "[ ] A"}));
    QTest::mouseClick(ok, Qt::LeftButton);
    driven = true;
  });
  Trigger("MenuItemManageSystems");
  ASSERT_TRUE(driven);
  // Any message box shown while the dialog was driven counts as a failure.
  for (const auto& box : boxes) ADD_FAILURE() << box.text;
  // The written file keeps both comment lines and follows the list order. A is switched off, so it
  // is written last with a leading "#", and C loses its "#".
  EXPECT_EQ(UserCatalogue(),
            "# Układy do testu\n"
            "; uwaga\n"
            "B 0 0 1 1 2180 \"+proj=longlat +ellps=GRS80\"\n"
            "\"UTM 34N\" 0 0 1 1 32634 \"+proj=longlat +ellps=GRS80\"\n"
            "C 0 0 1 1 0 \"+proj=longlat +ellps=GRS80\"\n"
            "#A 0 0 1 1 0 \"+proj=longlat +ellps=GRS80\"\n");
  // Both combo boxes list only the active systems, in the new order.
  EXPECT_EQ(ComboEntries("ComboBoxProj1"), (std::vector<std::string>{"B", "UTM 34N", "C"}));
  EXPECT_EQ(ComboEntries("ComboBoxProj2"), ComboEntries("ComboBoxProj1"));
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText().toStdString(), "UTM 34N");
  // The target was A, which is now off, so the target box has no selection; the source keeps UTM
  // 34N.
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj2")->currentIndex(), -1);  // A is off now
}

TEST_F(SystemsDialogTest, CancelWritesNothingAndLeavesTheListsAlone) {
  const auto guard = CloseDialogLater();
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    FlipMark(List(dialog), 1);
    QTest::mouseClick(In<QPushButton>(dialog, "BtnCancel"), Qt::LeftButton);
  });
  // Read before opening: SetUp removed the user's copy, so it is empty. Opening the dialog writes
  // the copy, and Cancel leaves it exactly as the test catalogue.
  const std::string before = UserCatalogue();
  Trigger("MenuItemManageSystems");
  EXPECT_EQ(UserCatalogue(), kCatalogue);  // the copy made on opening, unchanged
  EXPECT_EQ(ComboEntries("ComboBoxProj1"), (std::vector<std::string>{"A", "B", "UTM 34N"}));
  EXPECT_TRUE(before.empty());
}

TEST_F(SystemsDialogTest, FilterAndItsClearButton) {
  OpenDialog();
  QListWidget* list = List(dialog_.get());
  auto* clear = In<QToolButton>(dialog_.get(), "BtnClearFilter");
  auto* filter = In<QLineEdit>(dialog_.get(), "EditFilterText");
  EXPECT_FALSE(clear->isEnabled());
  // B is selected before filtering, so the test can check that the selection survives the filter.
  ClickEntry(list, 1);
  QTest::keyClicks(filter, "epsg");
  EXPECT_TRUE(clear->isEnabled());
  // "epsg" keeps only the entries that show an EPSG code, whatever their case. B is now row 0 and
  // still selected, and it can move down.
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"[x] B (EPSG:2180)", "[x] UTM 34N (EPSG:32634)"}));
  EXPECT_EQ(list->currentRow(), 0);  // B stays selected
  EXPECT_TRUE(In<QToolButton>(dialog_.get(), "BtnMoveDown")->isEnabled());

  // Appending " nic" makes "epsg nic", which matches nothing; with an empty list both move buttons
  // are disabled.
  QTest::keyClicks(filter, " nic");
  EXPECT_EQ(list->count(), 0);
  EXPECT_FALSE(In<QToolButton>(dialog_.get(), "BtnMoveUp")->isEnabled());
  EXPECT_FALSE(In<QToolButton>(dialog_.get(), "BtnMoveDown")->isEnabled());

  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_TRUE(filter->text().isEmpty());
  EXPECT_FALSE(clear->isEnabled());
  EXPECT_EQ(list->count(), 4);
}

TEST_F(SystemsDialogTest, ContextMenuSwitchesAllEditsTheFileAndRestoresDefaults) {
  OpenDialog();
  QListWidget* list = List(dialog_.get());
  auto* ok = In<QPushButton>(dialog_.get(), "BtnOK");
  // The context menu's actions are children of the list, so they are triggered directly without
  // opening the menu.
  In<QAction>(list, "MenuItemDisableAll")->trigger();
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"[ ] A", "[ ] B (EPSG:2180)",
                                                    "[ ] UTM 34N (EPSG:32634)", "[ ] C"}));
  EXPECT_TRUE(ok->isEnabled());
  In<QAction>(list, "MenuItemEnableAll")->trigger();
  EXPECT_EQ(list->item(3)->checkState(), Qt::Checked);

  // The editor gets the user's copy; a failed start says so.
  In<QAction>(list, "MenuItemEditFile")->trigger();
  In<QAction>(list, "MenuItemEditFile")->trigger();
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[0], editing_->FilePath());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Nie można otworzyć pliku " + editing_->FilePath() + " w edytorze tekstu.");

  // Changed in the editor meanwhile: "OK" asks before replacing that; "Nie" keeps both.
  const std::string edited = "Edytor 0 0 1 1 0 \"+proj=longlat +ellps=GRS80\"\n";
  // The file on disk is changed behind the dialog, so OK asks before overwriting it. "No" keeps
  // the dialog open and leaves the edited file as it is.
  WriteFile(editing_->FilePath(), edited);
  answers = {QMessageBox::No};
  QTest::mouseClick(ok, Qt::LeftButton);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].text.find("został zmieniony w innym programie"), std::string::npos);
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(UserCatalogue(), edited);

  // "Nie" keeps the edits; "Tak" puts back the catalogue installed with the program.
  answers = {QMessageBox::No, QMessageBox::Yes};
  In<QAction>(list, "MenuItemRestoreDefaults")->trigger();
  EXPECT_EQ(list->count(), 4);
  EXPECT_EQ(UserCatalogue(), edited);
  In<QAction>(list, "MenuItemRestoreDefaults")->trigger();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[2].caption, "?");
  EXPECT_EQ(boxes[2].text, "Czy jesteś pewien, że chcesz przywrócić domyślne ustawienia układów?");
  EXPECT_EQ(UserCatalogue(), ReadFile(fs::path(VELMORA_SOURCE_DATA) / "proj.txt"));
  EXPECT_GT(list->count(), 17);
  EXPECT_EQ(list->item(0)->text().toStdString(), "2000/5 (EPSG:2176)");
  // Leaving with "Anuluj" after a restore still tells the window to refresh.
  QTest::mouseClick(In<QPushButton>(dialog_.get(), "BtnCancel"), Qt::LeftButton);
  // Changed reports true after a restore even though the dialog was left with Cancel.
  EXPECT_TRUE(dialog_->Changed());
}

}  // namespace
}  // namespace velmora::test
