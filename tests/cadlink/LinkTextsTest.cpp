/*
 * Tests the quoting of paths for LISP and Basic scripts, the parsing of the CAD command-line
 * switches, the Polish message texts, and the crash guard around creating an automation program.
 * The crash guard test uses an in-process automation whose creator always throws. It rewrites the
 * guard's registry value by hand to act out a creation that died last time.
 */
#include <gtest/gtest.h>

#include "LinkTestSupport.h"
#include "cadlink/CadCommandLine.h"
#include "cadlink/CrashGuard.h"
#include "cadlink/InProcessAutomation.h"
#include "cadlink/LinkTexts.h"
#include "cadlink/ScriptStrings.h"
#include "common/Registry.h"
#include "support/ScriptedDialogs.h"

namespace velmora::cadlink {
namespace {

// LISP doubles backslashes, escapes quotes with a backslash and writes a newline as \n. Basic
// keeps backslashes, doubles quotes and joins the pieces around a newline with Chr$(10). Non-ASCII
// letters pass unchanged in both.
TEST(ScriptStrings, PathsStayIntactInLispAndBasic) {
  const struct {
    const char *text, *lisp, *basic;
  } cases[] = {
      {"C:\\Temp\\a.lsp", "\"C:\\\\Temp\\\\a.lsp\"", "\"C:\\Temp\\a.lsp\""},
      {"/tmp/say \"hi\".lsp", "\"/tmp/say \\\"hi\\\".lsp\"", "\"/tmp/say \"\"hi\"\".lsp\""},
      {"/home/łódź/Żółw.dwg", "\"/home/łódź/Żółw.dwg\"", "\"/home/łódź/Żółw.dwg\""},
      {"a\nb", "\"a\\nb\"", "\"a\" & Chr$(10) & \"b\""},
      {"", "\"\"", "\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LispString(QString::fromUtf8(c.text)), QString::fromUtf8(c.lisp)) << c.text;
    EXPECT_EQ(BasicString(QString::fromUtf8(c.text)), QString::fromUtf8(c.basic)) << c.text;
  }
}

// Switch names match in any case. "/cad:0" gives None and drops the other flags. "/cad:x" counts
// as the first switch and blocks the later "/cad:12", while a bare "/cad:" is skipped. "/dcsvr:3"
// gives Server with index 3 and platform 0.
TEST(CadCommandLine, FirstCadOrServerSwitchCounts) {
  using Action = CadCommandLine::Action;
  const struct {
    QStringList args;
    Action action;
    int platform, server;
    bool dde, noPrefer, noUse;
  } cases[] = {
      {{}, Action::None, 0, -1, false, false, false},
      {{"/cad:12", "/cadddde"}, Action::Platform, 12, -1, true, false, false},
      {{"/CADDDDE", "/CAD:2", "/cadnousevba", "/cadnoprefervba"}, Action::Platform, 2, -1, true, true, true},
      {{"/cad:0", "/cadddde"}, Action::None, 0, -1, false, false, false},
      {{"/cad:x", "/cad:12"}, Action::None, 0, -1, false, false, false},  // only the first counts
      {{"/cad:", "/cad:12"}, Action::Platform, 12, -1, false, false, false},  // too short: skipped
      {{"/dcsvr:3", "/cad:12"}, Action::Server, 0, 3, false, false, false},
      {{"/dcsvr:x"}, Action::None, 0, -1, false, false, false},
  };
  for (const auto& c : cases) {
    const CadCommandLine line = ParseCadCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << c.args.join(' ').toStdString();
    EXPECT_EQ(line.platform, c.platform) << c.args.join(' ').toStdString();
    EXPECT_EQ(line.serverIndex, c.server);
    EXPECT_EQ(line.useDde, c.dde);
    EXPECT_EQ(line.noPreferVba, c.noPrefer);
    EXPECT_EQ(line.noUseVba, c.noUse);
  }
}

TEST(LinkTexts, RunErrorNamesTheCadProgramTwiceAndTheProgram) {
  const QString text = RunErrorText("Bricscad", "Velmora v1.3.8");
  EXPECT_TRUE(text.startsWith("Program Bricscad w tej chwili nie jest uruchomiony\r"));
  EXPECT_TRUE(text.contains("Uruchom Bricscad, otwórz"));
  EXPECT_TRUE(text.contains("ponownie uruchom program Velmora v1.3.8."));
  EXPECT_EQ(NotRespondingText("ZwCAD"), "Program ZwCAD nie odpowiedział.");
  // The first %s takes "a", the second has no argument and becomes empty, and a lone % is kept,
  // giving "a--%".
  EXPECT_EQ(FillPercentS("%s-%s-%", {"a"}), "a--%");
}

TEST(CrashGuard, AnUnfinishedCreationIsAskedAboutOnceAndNoFailsFastAfterwards) {
  test::UseFreshRuntimeFolder();
  InProcessAutomation automation;
  ScriptedDialogs dialogs(DialogAnswer::Yes);
  const QString progId = "MicroStation.Application";
  int created = 0;
  // The creator counts its calls, checks that the guard holds "0" during creation, and always
  // throws.
  automation.SetCreator(progId, [&]() -> std::shared_ptr<ServedProgram> {
    ++created;
    // What the guard has stored while the program starts.
    EXPECT_EQ(CrashGuardValue(progId), "0");
    throw std::runtime_error("crashed");
  });
  auto attempt = [&](bool automatic) {
    try {
      CreateGuarded(automation, progId, automatic, dialogs);
    } catch (const AutomationError&) {
    }
  };
  attempt(true);
  EXPECT_EQ(CrashGuardValue(progId), "1");  // a failed creation ended too
  EXPECT_TRUE(dialogs.Shown().empty());

  // The program died inside the creation last time: "0" was left behind.
  WriteRegistryString(RegistryRoot::CurrentUser, kCrashGuardKey, progId.toStdString(), "0");
  attempt(true);  // Yes: try again as before
  EXPECT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(created, 2);
  WriteRegistryString(RegistryRoot::CurrentUser, kCrashGuardKey, progId.toStdString(), "0");
  // The next question is answered No, which makes this and every later automatic attempt fail
  // without creating.
  dialogs.QueueAnswer(DialogAnswer::No);
  attempt(true);
  attempt(true);
  EXPECT_EQ(created, 2);  // both failed fast
  EXPECT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_EQ(dialogs.Shown().back().icon, MessageIcon::Error);
  EXPECT_EQ(CrashGuardValue(progId), "2");
  attempt(false);  // without automatic settings the guard does not hold
  EXPECT_EQ(created, 3);
}

}  // namespace
}  // namespace velmora::cadlink
