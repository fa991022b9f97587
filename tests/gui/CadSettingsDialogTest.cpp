#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "GuiFixture.h"
#include "common/Registry.h"

namespace velmora::test {
namespace {

class CadSettingsDialogTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Start(CopyOfShippedCatalogue());
  }
};

QPushButton* ButtonWithText(QWidget* parent, const QString& text) {
  for (auto* button : parent->findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

TEST_F(CadSettingsDialogTest, EveryPlatformHasATabAndAMovedRowIsStoredWithOk) {
  QStringList tabs;
  bool okAtFirst = true;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "TKadrixcplFrm");
    EXPECT_EQ(dialog->windowTitle(), "Ustawienia platform CAD");
    auto* tabWidget = dialog->findChild<QTabWidget*>();
    for (int i = 0; i < tabWidget->count(); ++i) tabs << tabWidget->tabText(i);
    QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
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
                               "TurboCAD, CorelDRAW"}));
  EXPECT_FALSE(okAtFirst);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Zmiany w konfiguracji będą uwzględnione podczas ponownego uruchomienia programu "
            "Velmora v1.3.8");
  EXPECT_EQ(ReadRegistryString(RegistryRoot::CurrentUser, "SOFTWARE\\Zelmat\\Kadrix",
                               "dcPlatform3"),
            "12");
}

}  // namespace
}  // namespace velmora::test
