/*
 * Runs the real desktop program inside one Qt application shared by all tests. It drives the
 * program's widgets by object name through mouse and key events and answers its message boxes from
 * a queue. GuiTest::SetUp only makes sure the application exists, and Start must follow before
 * Find or any helper, since they reach the window through program. Start points the program at the
 * catalogue, records each message box and closes it with the next queued button, installs a
 * ScriptedDrawingPicker, and waits for the window to show. TearDown destroys the program and lets
 * pending events run.
 */
#include "GuiFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QAbstractButton>

#include "ScriptedDrawingPicker.h"
#include "support/TestFolders.h"

namespace velmora::test {

VelmoraApplication& GuiApplication() {
  static VelmoraApplication* application = [] {
    // The platform is set before the application is built, and only if the environment has not
    // chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // argc and argv are static because QApplication keeps referring to them for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    return new VelmoraApplication(argc, argv);  // lives until the process ends
  }();
  return *application;
}

void GuiTest::SetUp() { GuiApplication(); }

void GuiTest::TearDown() {
  program.reset();
  // Lets events left by the destroyed program run before the next test.
  QApplication::processEvents();
}

std::filesystem::path GuiTest::CopyOfShippedCatalogue() {
  const auto folder = MakeScratchFolder("catalogue");
  std::filesystem::copy_file(std::filesystem::path(VELMORA_SOURCE_DATA) / "proj.txt",
                             folder / "proj.txt");
  return folder / "proj.txt";
}

void GuiTest::Start(const std::filesystem::path& catalogue) {
  program = std::make_unique<DesktopProgram>(&GuiApplication());
  program->Link().UseCatalogueFile(catalogue.string());
  program->Dialogs().OnShow = [this](QMessageBox& box) {
    boxes.push_back({box.windowTitle().toStdString(), box.text().toStdString()});
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    // A zero timer makes done run inside the box's own event loop, so the box returns the chosen
    // button. With no answer queued, the box gets OK.
    QTimer::singleShot(0, &box, [&box, answer] { box.done(answer); });
  };
  auto picker = std::make_unique<ScriptedDrawingPicker>(&program->Window());
  drawing = picker.get();
  program->Window().SetDrawingPicker(std::move(picker));
  program->Window().show();
  // The clicks use widget geometry, so the window must be on screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&program->Window()));
}

void GuiTest::Click(const char* buttonName) {
  auto* button = Find<QAbstractButton>(buttonName);
  ASSERT_NE(button, nullptr);
  // A click on a hidden or disabled button would do nothing, so the test stops here with the
  // button's name.
  ASSERT_TRUE(button->isVisible() && button->isEnabled()) << buttonName;
  QTest::mouseClick(button, Qt::LeftButton);
}

void GuiTest::Trigger(const char* actionName) {
  auto* action = Find<QAction>(actionName);
  ASSERT_NE(action, nullptr);
  action->trigger();
}

void GuiTest::ShowPage(int page) {
  auto* pages = Find<QTabWidget>("PageControl");
  ASSERT_NE(pages, nullptr);
  QTabBar* bar = pages->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
  ASSERT_EQ(pages->currentIndex(), page);
}

void GuiTest::Choose(const char* comboName, const std::string& text) {
  auto* combo = Find<QComboBox>(comboName);
  ASSERT_NE(combo, nullptr);
  const int index = combo->findText(QString::fromStdString(text));
  ASSERT_GE(index, 0) << text;
  combo->setFocus();
  // Home, then down to the entry, as the user would with the keyboard.
  QTest::keyClick(combo, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
  ASSERT_EQ(combo->currentText().toStdString(), text);
}

void GuiTest::Type(const char* editName, const std::string& text) {
  auto* edit = Find<QLineEdit>(editName);
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  // Selecting everything first makes the typed text replace the field's old content.
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromStdString(text));
}

}  // namespace velmora::test
