/*
 * Tests for the CAD platform settings dialog opened from "MenuItemCadSettings" and for the
 * run-error dialog of QtLinkDialogs. Each modal dialog is driven from a zero-delay timer callback,
 * which finds it as the active modal widget and clicks through it. Results are copied out to
 * locals by reference and checked once the dialog has closed, along with the recorded message
 * boxes, the registry and the files written.
 */
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "GuiFixture.h"
#include "app/CadLinkDialogs.h"
#include "common/Registry.h"
#include "common/Settings.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

class CadSettingsDialogTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Start(CopyOfShippedCatalogue());
  }
};

// Returns the first push button under `parent` whose text matches exactly, or nullptr; used for
// buttons found only by their caption.
QPushButton* ButtonWithText(QWidget* parent, const QString& text) {
  for (auto* button : parent->findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

TEST_F(CadSettingsDialogTest, EveryPlatformHasATabAndAMovedRowIsStoredWithOk) {
  QStringList tabs;
  bool okAtFirst = true;
  // The timer fires inside the dialog's own event loop, after Trigger has opened it, so
  // activeModalWidget finds the dialog.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // A failed ASSERT here returns from the lambda only, not from the test.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "TKadrixcplFrm");
    EXPECT_EQ(dialog->windowTitle(), "Ustawienia platform CAD");
    auto* tabWidget = dialog->findChild<QTabWidget*>();
    for (int i = 0; i < tabWidget->count(); ++i) tabs << tabWidget->tabText(i);
    QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    // OK starts disabled and is enabled only after a change, here the row moved up.
    okAtFirst = ok->isEnabled();
    auto* list = dialog->findChild<QListWidget*>("PreferredList");
    list->setCurrentRow(3);  // AutoCAD/BricsCAD
    QTest::mouseClick(ButtonWithText(dialog, "Przesuń w górę"), Qt::LeftButton);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(list->item(2)->text(), "AutoCAD/BricsCAD");
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  Trigger("MenuItemCadSettings");
  EXPECT_EQ(tabs, (QStringList{"Ogólne", "MicroStation 95/SE/V7/J", "MicroStation V8",
                               "MicroStation XM", "AutoCAD", "IntelliCAD", "DesignCAD",
                               "TurboCAD, CorelDRAW", "FreeCAD"}));
  EXPECT_FALSE(okAtFirst);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Zmiany w konfiguracji będą uwzględnione podczas ponownego uruchomienia programu "
            "Velmora v1.3.8");
  // After OK the preferred order is written to the registry; the CAD page tests use 12 for
  // AutoCAD.
  EXPECT_EQ(ReadRegistryString(RegistryRoot::CurrentUser, "SOFTWARE\\Zelmat\\Kadrix",
                               "dcPlatform3"),
            "12");
}

TEST_F(CadSettingsDialogTest, TheFreeCadTabInstallsTheAddonAndSaysWhere) {
  // Points the addon install at a scratch folder rather than the user's data folder.
  const QString data = QString::fromStdString(MakeScratchFolder("xdg-data").string());
  qputenv("XDG_DATA_HOME", data.toLocal8Bit());
  QString said;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* page = dialog->findChild<QWidget*>("TabFREECAD");
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->findChild<QPushButton*>("BtnInstallFreeCadAddon"), Qt::LeftButton);
    said = page->findChild<QLabel*>("LabelFreeCadAddon")->text();
    dialog->reject();
  });
  Trigger("MenuItemCadSettings");
  // Unset right after the dialog closes, so later tests use the default data folder again.
  qunsetenv("XDG_DATA_HOME");
  EXPECT_EQ(said, data + "/FreeCAD/Mod/VelmoraLink");
  EXPECT_TRUE(QFile::exists(data + "/FreeCAD/Mod/VelmoraLink/InitGui.py"));
  EXPECT_TRUE(QFile::exists(data + "/FreeCAD/Mod/VelmoraLink/VelmoraLinkServer.py"));
}

TEST_F(CadSettingsDialogTest, RunErrorSupportLinkOpensTheConfiguredPage) {
  // openAddress is replaced so that each clicked link is recorded instead of opened.
  QtLinkDialogs dialogs(nullptr, "Velmora v1.3.8", {});
  std::vector<std::string> opened;
  dialogs.openAddress = [&](const std::string& address) {
    opened.push_back(address);
    return true;
  };
  // Clicks the support link, then "Zakończ", so ShowRunError returns Quit.
  auto clickLinkThenQuit = [] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "TKadrixrunerrFrm");
    auto* link = dialog->findChild<QPushButton*>("LinkSupport");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), "Pomoc techniczna...");
    QTest::mouseClick(link, Qt::LeftButton);
    QTest::mouseClick(ButtonWithText(dialog, "Zakończ"), Qt::LeftButton);
  };
  QTimer::singleShot(0, clickLinkThenQuit);
  EXPECT_EQ(dialogs.ShowRunError("Program CAD w tej chwili nie jest uruchomiony"),
            cadlink::RunErrorChoice::Quit);
  // With SupportPage set, the second click opens that page instead of the default one.
  ASSERT_TRUE(WriteSettingString(kOtherSection, "SupportPage", "https://example.org/pomoc/"));
  QTimer::singleShot(0, clickLinkThenQuit);
  dialogs.ShowRunError("Program CAD w tej chwili nie jest uruchomiony");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://velmora.org/support/",
                                              "https://example.org/pomoc/"}));
}

}  // namespace
}  // namespace velmora::test
