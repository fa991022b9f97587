// TValEdit: the comma display, Precision and the re-format on Enter and on
// leaving the control.
#include <QLineEdit>

#include "GuiFixture.h"
#include "app/TValEdit.h"

namespace velmora::test {
namespace {

// No fixture of its own: each test builds its edits itself and needs only the application that
// GuiTest provides.
class TValEditTest : public GuiTest {};

TEST_F(TValEditTest, ValueIsReadTolerantlyAndWrittenWithAComma) {
  struct Case {
    const char* typed;
    int precision;
    const char* shown;
  };
  // Each case gives the typed text, the precision and the text shown after Enter. In these cases
  // precision -1 shows the value's own decimals, spaces are dropped, either a point or a comma is
  // read, and an empty field becomes "0".
  const Case cases[] = {
      {"1234.5", -1, "1234,5"},     {"1234,5", 3, "1234,500"}, {"-0.25", 1, "-0,2"},
      {"5762899.772", -1, "5762899,772"}, {" 7 500 000,00", 2, "7500000,00"}, {"", -1, "0"},
  };
  for (const Case& c : cases) {
    // A new edit for each case, so neither the precision nor the text carries over to the next
    // case.
    TValEdit edit;
    edit.SetPrecision(c.precision);
    edit.setText(QString::fromUtf8(c.typed));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text().toStdString(), c.shown) << c.typed;
  }
}

TEST_F(TValEditTest, LeavingTheControlCallsItsExitHandlerThenReformats) {
  QWidget window;
  auto* edit = new TValEdit(&window);
  auto* other = new QLineEdit(&window);
  window.show();
  std::string seenByHandler;
  edit->OnExit = [&] { seenByHandler = edit->text().toStdString(); };
  edit->setFocus();
  QTest::keyClicks(edit, "12.50");
  // The focus-out event is sent straight to the edit rather than moving focus, so the check does
  // not depend on the window getting focus.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(edit, &out);
  EXPECT_EQ(seenByHandler, "012.50");  // "0" was there; the typed text follows it
  EXPECT_EQ(edit->text().toStdString(), "12,5");
  (void)other;
}

TEST_F(TValEditTest, LettersAreRememberedAsRejectedUntilTheUserTypesAgain) {
  TValEdit edit;
  edit.setText("");
  QTest::keyClicks(&edit, "abc");
  // Letters are not read as a value: Enter shows "0" and keeps "abc" as the rejected text. The
  // next keystroke ("5") clears that memory.
  QTest::keyClick(&edit, Qt::Key_Enter);
  EXPECT_EQ(edit.text().toStdString(), "0");
  EXPECT_EQ(edit.RejectedText().toStdString(), "abc");
  QTest::keyClicks(&edit, "5");
  EXPECT_TRUE(edit.RejectedText().isEmpty());
}

}  // namespace
}  // namespace velmora::test
