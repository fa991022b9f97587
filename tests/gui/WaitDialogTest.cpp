// The wait dialog of WaitForFile on the main window: it closes with the
// file's result once another program has written the file, and "Przerwij"
// gives up with 0.
#include <QAbstractButton>
#include <QLabel>

#include "GuiFixture.h"
#include "common/WaitForFile.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

class WaitDialogTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Start(CopyOfShippedCatalogue());
  }
};

TEST_F(WaitDialogTest, TheDialogEndsWhenTheFileArrivesOrWhenTheUserAborts) {
  const auto answer = MakeScratchFolder("wait") / "answer.tmp";
  std::string label;
  QTimer::singleShot(300, [&] {
    if (auto* dialog = QApplication::activeModalWidget())
      label = dialog->findChild<QLabel*>("LabelInfo")->text().toStdString();
    WriteFile(answer, "done\n");
  });
  EXPECT_EQ(WaitForFile(answer.string(), WaitFileMode::HasContent, "Czekam na CAD", WaitMode::CheckOnce,
                        10, ""),
            kWaitFileHasContent);
  EXPECT_EQ(label, "Czekam na CAD");

  const auto never = MakeScratchFolder("wait") / "never.tmp";
  QTimer::singleShot(300, [] {
    if (auto* dialog = QApplication::activeModalWidget())
      QTest::mouseClick(dialog->findChild<QAbstractButton*>("BtnAbort"), Qt::LeftButton);
  });
  EXPECT_EQ(WaitForFile(never.string(), WaitFileMode::Exists, "Czekam", WaitMode::CheckOnce, 10, ""),
            kWaitGivenUp);
}

}  // namespace
}  // namespace velmora::test
