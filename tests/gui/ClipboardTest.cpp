// "&Transformuj współrzędne w schowku..." in the window: the clipboard's
// coordinates come back transformed with every other character, and a failure
// leaves the clipboard as it was.
#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>

#include "GuiFixture.h"

namespace velmora::test {
namespace {

class ClipboardTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Start(CopyOfShippedCatalogue());
  }
  // Opens "&Narzędzia" (which enables the item by the clipboard) and chooses the item.
  void TransformClipboard() {
    emit Find<QMenu>("MenuTools")->aboutToShow();
    auto* item = Find<QAction>("MenuItemClipboard");
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
  }
  static std::string ClipboardText() { return QApplication::clipboard()->text().toStdString(); }
};

TEST_F(ClipboardTest, APointOf2000Zone7ComesBackIn1992WithEveryOtherCharacter) {
  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "1992");
  QApplication::clipboard()->setText(QString::fromUtf8(
      "Nr\tX\tY\tOpis\r\n"
      "1\t5762899.772\t7500000.000\tŻółw ☺ 日本\r\n"
      "2\t5762899,772\t7500000,000\tłąka"));
  TransformClipboard();
  EXPECT_EQ(ClipboardText(),
            "Nr\tX\tY\tOpis\r\n"
            "1\t461197.242\t637253.161\tŻółw ☺ 日本\r\n"
            "2\t461197,242\t637253,161\tłąka\r\n");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Informacja");
  EXPECT_EQ(boxes[0].text, "Schowek przetransformowany.");
}

TEST_F(ClipboardTest, AFailureLeavesTheClipboardAsItWas) {
  // The clipboard holds no text any more when the command runs: an image is
  // not replaced.
  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "1992");
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  QApplication::clipboard()->setImage(image);
  program->Window().Commands().Run(WindowCommand::TransformClipboard, program->Dialogs());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Błąd");
  EXPECT_EQ(boxes[0].text, "Wystąpił błąd podczas transformacji współrzędnych w schowku.");
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasImage());
  EXPECT_FALSE(data->hasText());

  // Control points chosen but the table is empty: the preparation fails and
  // says why; the text stays as it was.
  Click("RadioButtonTtPoints");
  boxes.clear();
  const QString text = QString::fromUtf8("1 5762899.772 7500000.000 źdźbło");
  QApplication::clipboard()->setText(text);
  TransformClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), text);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Za mało punktów wpasowania dla tej metody (minimum 2)");
}

}  // namespace
}  // namespace velmora::test
