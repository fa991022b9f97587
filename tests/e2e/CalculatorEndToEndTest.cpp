// The program on a real X server (Xvfb): the window is shown and exposed, a
// point is typed on the calculator page with key events, "Przelicz" is
// pressed with the mouse and the result is read from the window.
#include <QGuiApplication>
#include <QLineEdit>

#include "GuiFixture.h"
#include "app/TDalveroFrm.h"

namespace velmora::test {
namespace {

class CalculatorEndToEnd : public GuiTest {};

TEST_F(CalculatorEndToEnd, ATypedPointIsTransformedOnPrzelicz) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
  Start(CopyOfShippedCatalogue());
  program->Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&program->Window()));
  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "1992");
  ShowPage(kPageCalculator);
  Type("ValEditXp", "5762899,772");
  QTest::keyClick(Find<QLineEdit>("ValEditXp"), Qt::Key_Tab);
  Type("ValEditYp", "7500000");
  Click("BtnCalculate");
  EXPECT_EQ(Find<QLineEdit>("ValEditXp")->text(), "5762899,772");
  EXPECT_EQ(Find<QLineEdit>("EditXw")->text(), "461197.242");
  EXPECT_EQ(Find<QLineEdit>("EditYw")->text(), "637253.161");
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace velmora::test
