// The texts the picking operations send and the answers they read back.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include "cadlink/PickingAnswers.h"
#include "cadlink/PickingTexts.h"
#include "support/TestFolders.h"

namespace velmora::cadlink {
namespace {

// The first-time text starts with two setq lines and then the routine definitions, joined by CR.
// The prompt gets a leading Lisp \n, and its quotes and backslashes are escaped so the Lisp string
// cannot close early. The answer path has its backslashes turned into forward slashes, so
// C:\Temp\ans becomes C:/Temp/ans.
TEST(PickingTexts, LispRoutineIsSentOnceAndItsStringsCannotEndEarly) {
  const QString prompt = QString::fromUtf8("Wskaż \"punkt\" C:\\x");
  const QString first =
      LispPickText(LispPickRoutine::Point, prompt, QStringLiteral("C:\\Temp\\ans"), false);
  // Splitting on CR gives one entry per Lisp line, so the setq lines, the error handler and the
  // final closing form can be checked by position.
  const QStringList lines = first.split(u'\r');
  EXPECT_EQ(lines[0], QString::fromUtf8("(setq zm_msg \"\\nWskaż \\\"punkt\\\" C:\\\\x\")"));
  EXPECT_EQ(lines[1], QStringLiteral("(setq zmfp \"C:/Temp/ans\")"));
  EXPECT_EQ(lines[2], QStringLiteral("(defun ZM_ERR:error (s)"));
  // The point routine is defined under the command name C:ZM_GET_POINT2, at a place among the
  // lines that is not fixed here.
  EXPECT_TRUE(lines.contains(QStringLiteral("(defun C:ZM_GET_POINT2 ()")));
  EXPECT_EQ(lines.last(), QStringLiteral("(close f))"));

  // Loaded: only the two setq lines.
  const QString again =
      LispPickText(LispPickRoutine::Rectangle, QStringLiteral("a"), QStringLiteral("/t/a"), true);
  // Even with another routine, the text holds no definition at all. No CR follows the second setq,
  // and a path without backslashes is kept as it is.
  EXPECT_EQ(again, QStringLiteral("(setq zm_msg \"\\na\")\r(setq zmfp \"/t/a\")"));
  // The element routine prints group code 5 of the picked entity's entget list, its handle, into
  // the answer file. An empty prompt still gives the full text.
  EXPECT_TRUE(LispPickText(LispPickRoutine::Element, {}, QStringLiteral("/t/a"), false)
                  .contains(QStringLiteral("(print (cdr (assoc 5 (entget (car e)))) f)")));
}

// Without nanoCad, the prefix given is put before the routine's command name. With nanoCad, the
// routine is started through LSP, E and its C: name. The element routine ignores both the prefix
// and the flag.
TEST(PickingTexts, CommandsThatStartTheRoutines) {
  const struct {
    LispPickRoutine routine;
    bool nanoCad;
    const char* expected;
  } cases[] = {
      {LispPickRoutine::Point, false, "^C^CZM_GET_POINT2\r"},
      {LispPickRoutine::Rectangle, false, "^C^CZM_GET_RECT\r"},
      {LispPickRoutine::Point, true, "LSP\rE\rC:ZM_GET_POINT2\r"},
      {LispPickRoutine::Rectangle, true, "LSP\rE\rC:ZM_GET_RECT\r"},
      {LispPickRoutine::Element, false, "ZM_GET_ELEM\r"},
      {LispPickRoutine::Element, true, "ZM_GET_ELEM\r"},
  };
  // Every row passes the same "^C^C" prefix, so the rows differ only in routine and flag.
  for (const auto& c : cases)
    EXPECT_EQ(LispPickCommand(c.routine, QStringLiteral("^C^C"), c.nanoCad),
              QLatin1String(c.expected));
}

// MicroStationPrompt turns each double quote and the CR into a blank. So Kliknij "A"\rteraz
// becomes Kliknij, two blanks, A, two blanks, teraz, and the text stays one quoted BASIC string.
TEST(PickingTexts, MicroStationPromptWithQuoteAndLineBreakStaysOneString) {
  const QString cleaned = MicroStationPrompt(QStringLiteral("Kliknij \"A\"\rteraz"));
  EXPECT_EQ(cleaned, QStringLiteral("Kliknij  A  teraz"));
  // PointMacro returns the macro as a list of lines, and each of the two paths appears in its own
  // Open line.
  const QStringList macro = PointMacro(cleaned, QStringLiteral("/tmp/o'k \"x\""),
                                       QStringLiteral("/tmp/s_"));
  EXPECT_EQ(macro[3], QStringLiteral("MbeWritePrompt \"Kliknij  A  teraz\""));
  // Inside a BASIC string a double quote is doubled and a single quote needs nothing: /tmp/o'k "x"
  // is written as "/tmp/o'k ""x""".
  EXPECT_EQ(macro[15], QStringLiteral("Open \"/tmp/o'k \"\"x\"\"\" For Output As #1"));
  EXPECT_EQ(macro[7], QStringLiteral("Open \"/tmp/s_\" For Output As #1"));
  // The line count is fixed, so a line added or dropped anywhere shifts the indexes checked above.
  EXPECT_EQ(macro.size(), 32);
  // The element macro keeps its two blanks after MbeWritePrompt.
  EXPECT_TRUE(ElementMacro(cleaned, QStringLiteral("/c"), QStringLiteral("/m"))
                  .contains(QStringLiteral("MbeWritePrompt  \"Kliknij  A  teraz\"")));
}

// The default locale is switched to Polish, whose decimal separator is a comma, so each text below
// shows the numbers are still written with a point; the previous default is put back at the end.
TEST(PickingTexts, ZoomTextsWriteSixOrFourDecimalsWithAPointWhateverTheLocale) {
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::Polish));
  // The pan key-in gives the view number, then x, y and z with six decimals each.
  EXPECT_EQ(PanViewKeyin(QStringLiteral("1"), 7500100.5, 5600200.25, 0),
            QStringLiteral("PAN VIEW 1;xy=7500100.500000,5600200.250000,0.000000"));
  // The window-area key-in uses four decimals per value and ends with reset.
  EXPECT_EQ(WindowAreaKeyin(1.5, 2, -3.25, 4),
            QStringLiteral("WINDOW AREA EXTENDED;xy=1.5000,2.0000;xy=-3.2500,4.0000;reset"));
  // The prefix is placed both before the zoom and after its blank line. With false, the zoom is by
  // centre (_c) with one six-decimal point.
  EXPECT_EQ(ZoomCenterCommand(QStringLiteral("(command)\r"), false, 10, 20, 0),
            QStringLiteral("(command)\r_Zoom _c 10.000000,20.000000,0.000000\r\r(command)\r"));
  // With true, the zoom is by window (_w) with the same point as both corners, and an empty prefix
  // adds nothing.
  EXPECT_EQ(ZoomCenterCommand({}, true, 10, 20, 0),
            QStringLiteral("_Zoom _w 10.000000,20.000000,0.000000\r10.000000,20.000000,0.000000\r\r"));
  // Each corner of the window zoom is x,y with four decimals and a literal 0 for z, followed by a
  // blank.
  EXPECT_EQ(ZoomWindowCommand({}, 1, 2, 3, 4), QStringLiteral("_Zoom _w 1.0000,2.0000,0 3.0000,4.0000,0 \r\r"));
  // ZoomMacro returns BASIC lines: the pan key-in, then the point's x and y as six-decimal
  // literals with the # double suffix.
  const QStringList zoom = ZoomMacro(QStringLiteral("Kliknij"), QStringLiteral("1"), 10.5, 20);
  EXPECT_EQ(zoom[3], QStringLiteral("MbeSendCommand \"PAN VIEW 1\""));
  EXPECT_EQ(zoom[4], QStringLiteral("Point.x = 10.500000#"));
  EXPECT_EQ(zoom[5], QStringLiteral("Point.y = 20.000000#"));
  QLocale::setDefault(previous);
}

// A Lisp answer file holds a leading empty line and then quoted values. A point takes three
// numbers and a rectangle four, both on the second line. An element takes its handle and then x
// and y, one per line.
TEST(PickingAnswers, LispAnswersCancelledMalformedAndGood) {
  using Lines = QStringList;
  // print writes a line feed first and a blank after the value.
  const auto point = ParseLispPointAnswer({"", "\"5600200.500000 7500100.250000 1.000000\" "});
  ASSERT_TRUE(point);
  EXPECT_DOUBLE_EQ(point->x, 5600200.5);
  EXPECT_DOUBLE_EQ(point->y, 7500100.25);
  EXPECT_DOUBLE_EQ(point->z, 1);
  // Every entry must be refused; on failure the lines are printed joined by |, to show which entry
  // passed.
  const Lines bad[] = {
      {"", "\"nil\" "},                      // cancelled
      {},                                    // empty file
      {""},                                  // half written: only the line feed
      {"", "\"12.5 13"},                     // half written: too few numbers
      {"", "\"abc def ghi\""},               // garbage
      {"", "", "\"1 2 3\""},                 // answer not within the first two lines
      {"", "\"1e999 2 3\""},                 // not finite
  };
  for (const Lines& lines : bad) EXPECT_FALSE(ParseLispPointAnswer(lines)) << lines.join('|').toStdString();

  // Only y2, the fourth number, is checked for the rectangle; three numbers are refused.
  const auto rect = ParseLispRectangleAnswer({"", "\"1.0 2.0 3.0 4.0\" "});
  ASSERT_TRUE(rect);
  EXPECT_DOUBLE_EQ(rect->y2, 4);
  EXPECT_FALSE(ParseLispRectangleAnswer({"", "\"1.0 2.0 3.0\""}));

  // The handle is taken from the second line, and x and y from the third and fourth. A missing y
  // line and a nil answer are both refused.
  const auto element = ParseLispElementAnswer({"", "\"2A\" ", "\"10.500000\" ", "\"20.000000\" "});
  ASSERT_TRUE(element);
  EXPECT_EQ(element->handle, QStringLiteral("2A"));
  EXPECT_DOUBLE_EQ(element->x, 10.5);
  EXPECT_DOUBLE_EQ(element->y, 20);
  EXPECT_FALSE(ParseLispElementAnswer({"", "\"nil\" "}));
  EXPECT_FALSE(ParseLispElementAnswer({"", "\"2A\" ", "\"10.5\" "}));
}

TEST(PickingAnswers, BasicAnswers) {
  // BASIC answers are bare numbers, one per line, and may carry the blank that Print leaves for
  // the sign. The first line goes to y, the second to x and the third to z.
  const auto point = ParseBasicPointAnswer({" 5600200.5", " 7500100.25", " 0"});
  ASSERT_TRUE(point);
  EXPECT_DOUBLE_EQ(point->x, 7500100.25);  // the macro writes y first
  EXPECT_DOUBLE_EQ(point->y, 5600200.5);
  // Two lines are too few for a point, and also for a fence, which needs both corners.
  EXPECT_FALSE(ParseBasicPointAnswer({"1", "2"}));
  EXPECT_FALSE(ParseBasicFenceAnswer({"1", "2"}));  // no second corner
  // The element lines are file position, x, y, z and model. The handle is the file position as
  // text, and a model of "0" gives an empty model while any other value is kept as text.
  const auto element = ParseBasicElementAnswer({" 7", " 1.5", " 2.5", " 0", "0"});
  ASSERT_TRUE(element);
  EXPECT_EQ(element->filePosition, 7);
  EXPECT_EQ(element->handle, QStringLiteral("7"));
  EXPECT_TRUE(element->model.isEmpty());
  EXPECT_EQ(ParseBasicElementAnswer({"7", "1", "2", "0", "3"})->model, QStringLiteral("3"));
  // A negative file position is refused.
  EXPECT_FALSE(ParseBasicElementAnswer({"-1", "1", "2", "0", "0"}));
  // A first line of 0 is refused while 3 is accepted; the fifth line becomes yMax.
  EXPECT_FALSE(ParseVbaBoundingBoxAnswer({"0", "1", "2", "3", "4"}));
  const auto box = ParseVbaBoundingBoxAnswer({"3", "1", "2", "3", "4"});
  ASSERT_TRUE(box);
  EXPECT_DOUBLE_EQ(box->yMax, 4);
}

// A missing file gives no value. CR LF endings are split, keeping the leading empty line and the
// trailing blank, and no empty entry follows the last line break. A file one byte over
// kAnswerFileLimit gives no value.
TEST(PickingAnswers, AnswerFilesAreReadWithALimit) {
  const auto folder = velmora::test::MakeScratchFolder("answers");
  const QString path = QString::fromStdString((folder / "a").string());
  EXPECT_FALSE(ReadAnswerLines(path));  // missing
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("\r\n\"1 2 3\" \r\n");
  file.close();
  EXPECT_EQ(*ReadAnswerLines(path), (QStringList{"", "\"1 2 3\" "}));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(kAnswerFileLimit + 1, '1'));
  file.close();
  EXPECT_FALSE(ReadAnswerLines(path));
}

}  // namespace
}  // namespace velmora::cadlink
