/*
 * Tests the exact text of command lines, keyins and BASIC macros built for the CAD programs,
 * comparing each builder's output with a fixed string. Paths are checked to reach LISP and BASIC
 * escaped, so they stay inside their string literals. Values holding quotes, line breaks, Escape
 * or keyin semicolons are refused before they reach a command line. Long keyins are split at a
 * semicolon that leaves room for a tail path, and a macro's reserved tail is replaced by lines
 * that write a completion file.
 */
#include <gtest/gtest.h>

#include "cadlink/CommandTexts.h"
#include "cadlink/MacroTexts.h"

namespace velmora::cadlink {
namespace {

// Stands in for whatever text a platform puts before a command; the expectations show where each
// builder inserts it.
const QString kPrefix = QStringLiteral("(command)\r");

TEST(CommandTextsTest, TemplatesAsTheyAreSent) {
  struct Case {
    QString built;
    QString expected;
  };
  const QString project = "/opt/Kadrix/Kadrix_1_2.dvb";
  // The numbers 121, 250, 215 and 0 select different command shapes; each expected string records
  // the shape produced.
  const Case cases[] = {
      {VbaRunCommand(kPrefix, project, "ThisDrawing.Transform"),
       "(command)\r_-VBARUN \"/opt/Kadrix/Kadrix_1_2.dvb!ThisDrawing.Transform\"\r"},
      {VbaUnloadCommand(kPrefix, project), "(command)\r_VBAUNLOAD \"/opt/Kadrix/Kadrix_1_2.dvb\"\r"},
      {GstarVbaRunCommand("^C^C", "DumpElements"), "^C^C-vbarun\rDumpElements\r"},
      {MicroStationVbaKeyins("/k/p.mvba", "ThisDrawing.VbaCheck", false).join('|'),
       "VBA LOAD /k/p.mvba|VBA RUN ThisDrawing.VbaCheck|VBA UNLOAD /k/p.mvba"},
      {MicroStationVbaKeyins("/k/p.mvba", "M", true).join('|'),
       "VBA LOAD \"/k/p.mvba\"|VBA RUN M|VBA UNLOAD /k/p.mvba"},
      {BricscadVbaCheckCommands("", "/b.dvb").join('|'), "_-VBALOAD \"/b.dvb\"\r|_-VBARUN VbaCheck\r"},
      {VbaCheckCommand("", "/a.dvb"), "_-VBARUN \"/a.dvb!ThisDrawing.VbaCheck\"\r"},
      {VbaCheckUnloadCommand("/a.dvb"), "_VBAUNLOAD \"/a.dvb\"\r"},
      {TypedLispCommand(kPrefix, "(princ)", 121), "(command)\r_LISP\r(princ)\x1b"},
      {TypedLispCommand(kPrefix, "(princ)", 250), "(command)\rLSP\rE\r(princ)\r"},
      {TypedLispCommand(kPrefix, "(princ)", 0), "(command)\r(princ)"},
      {LispLoadCommand("", "/x/a.lsp", 121), "_LISP\r(load \"/x/a.lsp\")\r\x1b"},
      {LispLoadCommand("", "/x/a.lsp", 250), "LSP\rE\r(load \"/x/a.lsp\")\r"},
      {LispLoadCommand("^C^C", "/x/a.lsp", 215), "^C^C(load \"/x/a.lsp\")\r"},
      {FileOpenCommand(kPrefix, "/d/plan.dwg"), "(command)\r_FILEOPEN /d/plan.dwg\r"},
      {FileOpenCommand(kPrefix, "/d/my plan.dwg"), "(command)\r_FILEOPEN \"/d/my plan.dwg\"\r"},
      {MacroKeyin("/x/zmustnc.bas"), "MACRO /x/zmustnc.bas"},
      {OpenDesignKeyin("/d/a.dgn"), "RD=/d/a.dgn"},
      {KeyinWithTail("a;b", "/x/t1"), "a;b;@/x/t1"},
      {SetVariableCommand("CMDECHO", "0"), "CMDECHO 0\r"},
      // nanoCAD: LISP only through its LSP command, after the prefix.
      {NanoCadCommand(kPrefix, "(princ)"), "LSP\rE\r(princ)"},
      {NanoCadCommand(kPrefix, "(command)\r(princ)"), "(command)\rLSP\rE\r(princ)"},
      {NanoCadCommand(kPrefix, "_LINE\r"), "_LINE\r"},
  };
  // Comparing whole strings catches any change in separators, quoting or the trailing \r and \x1b
  // characters.
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(CommandTextsTest, APathInLispCannotEndTheStringEarly) {
  // A quote, a backslash, a blank and a Polish letter, each kept as itself.
  const QString path = QStringLiteral("/home/jan/\"Łódź\" \\ dane/a.lsp");
  // The quote becomes \" and the backslash becomes \\, while the blank and the Polish letters pass
  // through unchanged.
  EXPECT_EQ(LispLoadCommand("", path, 0),
            QStringLiteral("(load \"/home/jan/\\\"Łódź\\\" \\\\ dane/a.lsp\")\r"));
}

TEST(CommandTextsTest, ValuesACommandLineCannotCarryAreRefused) {
  // Blanks and non-ASCII letters fit; a quote, CR, LF or Escape could end an argument or send a
  // command, so they are refused.
  EXPECT_TRUE(FitsCommandLine("/home/jan/moje plany/Łódź.dwg"));
  EXPECT_FALSE(FitsCommandLine("/home/jan/a\".dwg"));
  EXPECT_FALSE(FitsCommandLine("/home/jan/a\r_ERASE\r.dwg"));
  EXPECT_FALSE(FitsCommandLine("/home/jan/a\n.dwg"));
  EXPECT_FALSE(FitsCommandLine(QStringLiteral("a\x1b")));
  EXPECT_TRUE(FitsKeyin("/d/a b.dgn"));
  // A semicolon separates keyins, so a path containing one is refused while blanks are accepted.
  EXPECT_FALSE(FitsKeyin("/d/a;DELETE.dgn"));
}

TEST(CommandTextsTest, LongKeyinsSplitAtTheLastSemicolonThatLeavesRoomForTheTail) {
  // With a tail path of 20 characters the ";" may stand at position 234 at most.
  const QString early = QString(9, u'a') + ';';
  // The semicolons sit at index 9 and index 233, so the head is the first 233 characters. With
  // ";@" and the 20-character path the tail adds 22, for 255 in all, one below kMaxKeyinLength.
  const QString atLimit = early + QString(223, u'a') + ';' + QString(300, u'c');
  const auto split = SplitLongKeyin(atLimit, 20);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->head, atLimit.left(233));
  EXPECT_EQ(split->tail, QString(300, u'c'));
  EXPECT_EQ(KeyinWithTail(split->head, QString(20, u'p')).size(), kMaxKeyinLength - 1);
  // One character later, only the early ";" is allowed.
  const QString past = early + QString(224, u'a') + ';' + QString(300, u'c');
  const auto later = SplitLongKeyin(past, 20);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->head, QString(9, u'a'));
  EXPECT_EQ(later->tail, past.mid(10));
  // The only semicolon is at index 240, beyond the limit, and the next string has none, so neither
  // can be split.
  EXPECT_FALSE(SplitLongKeyin(QString(240, u'a') + ";b", 20));
  EXPECT_FALSE(SplitLongKeyin(QString(300, u'a'), 20));
}

TEST(MacroTextsTest, AReservedTailIsReplacedByTheCompletionTail) {
  const QStringList body{"Sub main", "MbeSendCommand \"NULL\""};
  // The body followed by five empty lines and End Sub is what counts as a reserved tail.
  const QStringList reserved = body + QStringList{"", "", "", "", "", "End Sub"};
  ASSERT_TRUE(HasReservedTail(reserved));
  EXPECT_FALSE(HasReservedTail(body + QStringList{"End Sub"}));
  EXPECT_FALSE(HasReservedTail({"End Sub"}));
  // The quote in the path is doubled for BASIC. The reserved lines come back as six blank-space
  // lines ahead of the Open, Print and Close lines.
  EXPECT_EQ(WithCompletionTail(reserved, "/x/m\"1.tmp"),
            (body + QStringList{" ", " ", " ", " ", " ", " ",
                                "Open \"/x/m\"\"1.tmp\" For Output As #9", "Print #9,123",
                                "Close #9", "End Sub"}));
}

TEST(MacroTextsTest, FilePathsAndKeyinsAreBasicStrings) {
  // Indexes pick out the Open line of each macro; a quote inside the path is doubled, the BASIC
  // escape.
  EXPECT_EQ(QueueSentinelMacro("/x/wait.bas.tmp")[1], "Open \"/x/wait.bas.tmp\" For Output As #1");
  EXPECT_EQ(VersionQueryMacro("/x/a\"b.tmp")[5], "Open \"/x/a\"\"b.tmp\" For Output As #1");
  EXPECT_EQ(DrawingNameMacro("/x/n.tmp").join('|'),
            "Sub main|Open \"/x/n.tmp\" For Output As #1|On Error Goto lab1|"
            "Write #1,MbeDgnInfo.dgnFileName|Goto lab2|lab1:|Write #1,\"\"|lab2:|Close #1|End Sub");
  EXPECT_EQ(VbaThroughBasicMacro("/k/p.mvba", "ThisDrawing.VbaCheck").join('|'),
            "Sub main|MbeSendCommand \"VBA LOAD /k/p.mvba\"|"
            "MbeSendCommand \"VBA RUN ThisDrawing.VbaCheck\"|"
            "MbeSendCommand \"VBA UNLOAD /k/p.mvba\"|End Sub");
}

}  // namespace
}  // namespace velmora::cadlink
