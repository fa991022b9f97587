// The state "AutoLISP program on Linux": the window table, the typed
// conversation and its marker, the routes such a program can take, and the
// start-up LISP file made from the link's own texts.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <map>
#include <tuple>

#include "LinkTestSupport.h"
#include "cadlink/LinkSettings.h"
#include "cadlink/LispOnlyProgram.h"
#include "cadlink/LispRoutines.h"
#include "cadlink/PickingTexts.h"
#include "common/Registry.h"

namespace velmora::cadlink {
namespace {

class MemoryRegistry : public Registry {
 public:
  std::string ReadString(RegistryRoot root, const std::string& key, const std::string& name) override {
    auto found = values.find({root, key, name});
    return found == values.end() ? std::string() : found->second;
  }
  bool WriteString(RegistryRoot root, const std::string& key, const std::string& name,
                   const std::string& text) override {
    values[{root, key, name}] = text;
    return true;
  }
  std::map<std::tuple<RegistryRoot, std::string, std::string>, std::string> values;
};

// A program that runs what is typed as far as the marker goes: it writes the
// marker file a typed text names, unless it is "closed".
class MarkerDesktop : public test::FakeDesktop {
 public:
  bool TypeText(WindowId window, const QString& text) override {
    FakeDesktop::TypeText(window, text);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(open \"([^\"]+)\" \"w\"\\)")).match(text);
    if (m.hasMatch() && writesMarkers) {
      QFile file(m.captured(1));
      if (file.open(QIODevice::WriteOnly)) file.write("1\n");
    }
    if (closesOnType) windows.clear();
    return true;
  }
  bool writesMarkers = true;
  bool closesOnType = false;
};

TEST(LispOnlyProgram, ItsWindowIsFoundByTheTitlesInTheirOrder) {
  test::FakeDesktop desktop;
  desktop.windows = {{1, "Velmora", "velmora", true},
                     {2, "ARES Commander 2024 - [a.dwg]", "ARES", true},
                     {3, "BricsCAD V23 - [b.dwg]", "BricsCAD", false},  // minimised away: not shown
                     {4, "Bricscad V20 - [c.dwg]", "Bricscad", true}};
  auto found = FindLispOnlyWindow(desktop, DefaultLispOnlyTitles(), "Velmora");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->window.id, 4u);  // "Bricscad" comes before "ARES Commander"
  EXPECT_EQ(found->product, "Bricscad");
  EXPECT_EQ(FindLispOnlyWindow(desktop, {"ARES Commander"})->window.id, 2u);
  // The program's own window never counts, whatever the table says.
  EXPECT_FALSE(FindLispOnlyWindow(desktop, {"Velmora"}, "Velmora"));
  EXPECT_FALSE(FindLispOnlyWindow(desktop, {"progeCAD"}));
}

TEST(LispOnlyProgram, TheTitlesAreASettingTheUsersValueWinning) {
  auto registry = std::make_shared<MemoryRegistry>();
  SetProgramRegistry(registry);
  EXPECT_EQ(LispOnlyTitles(), DefaultLispOnlyTitles());
  registry->WriteString(RegistryRoot::LocalMachine, MainKeyPath(), kLispOnlyTitlesValue, "progeCAD");
  registry->WriteString(RegistryRoot::CurrentUser, MainKeyPath(), kLispOnlyTitlesValue, " GstarCAD ; ;ARES");
  EXPECT_EQ(LispOnlyTitles(), (QStringList{"GstarCAD", "ARES"}));
  registry->WriteString(RegistryRoot::CurrentUser, MainKeyPath(), kLispOnlyTitlesValue, " ; ");
  EXPECT_EQ(LispOnlyTitles(), QStringList{"progeCAD"});
  SetProgramRegistry(nullptr);
}

TEST(LispOnlyProgram, AWaitedTextWritesItsMarkerAfterItsLastForm) {
  const QString m = QStringLiteral("/x/m.tmp");
  const QString marker = QStringLiteral(
      "(progn (setq zm_wf (open \"/x/m.tmp\" \"w\")) (write-line \"1\" zm_wf) (close zm_wf) (setq zm_wf nil) (princ))");
  struct Case {
    QString text, typed;
  };
  const std::vector<Case> cases{
      // The last form carries the marker, so a selection it asks for comes first.
      {"(command)\r(load \"/x/a.lsp\")\r", "(command)\r(progn (load \"/x/a.lsp\") " + marker + ")\r"},
      {"(ssget)", "(progn (ssget) " + marker + ")\r"},
      // A parenthesis inside a string does not end the form.
      {"(princ \")(\")\r", "(progn (princ \")(\") " + marker + ")\r"},
      // Not one form: the marker on a line of its own.
      {"_QSAVE\r", "_QSAVE\r" + marker + "\r"},
      {"(setq a 1) (setq b 2)\r", "(setq a 1) (setq b 2)\r" + marker + "\r"},
      {"_LISP\r(setq a 1)\x1b", "_LISP\r(setq a 1)\x1b" + marker + "\r"},
      {"", marker + "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(TextWithMarker(c.text, m), c.typed);
  }
}

TEST(LispOnlyProgram, TheTypedConversationWaitsForTheMarkerAndNotForAClosedWindow) {
  test::UseFreshRuntimeFolder();
  MarkerDesktop desktop;
  desktop.windows = {{7, "BricsCAD V23 - [b.dwg]", "BricsCAD", true}};
  TypedCommandLine line(desktop, DefaultLispOnlyTitles(), {}, 3000);
  EXPECT_FALSE(line.Execute("(princ)", false));  // not connected
  ASSERT_TRUE(line.Connect({}, {}));
  EXPECT_EQ(line.Product(), "BricsCAD");
  EXPECT_TRUE(line.Execute("(princ)", false));
  EXPECT_EQ(desktop.typed.back(), "7:(princ)\r");  // ended with Enter
  EXPECT_TRUE(line.Execute("(princ)", true));
  // The program never runs it: given up after the time limit.
  desktop.writesMarkers = false;
  TypedCommandLine quick(desktop, DefaultLispOnlyTitles(), {}, 200);
  ASSERT_TRUE(quick.Connect({}, {}));
  EXPECT_FALSE(quick.Execute("(princ)", true));
  // The window goes while the text runs: no waiting for the time limit.
  desktop.closesOnType = true;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(line.Execute("(princ)", true));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
  EXPECT_FALSE(line.Execute("(princ)", false));
}

TEST(LispOnlyProgram, OnlyTypedRoutesWorkTheOthersAreRefusedByName) {
  for (LinkRoute route : {LinkRoute::CommandText, LinkRoute::TypedLisp, LinkRoute::LispPicking,
                          LinkRoute::LispDump, LinkRoute::LispMotionTail, LinkRoute::LispWalk}) {
    EXPECT_TRUE(WorksByTypedText(route));
    EXPECT_TRUE(LispOnlyRefusal(route, "BricsCAD").isEmpty());
  }
  for (LinkRoute route : {LinkRoute::ActiveXWalk, LinkRoute::VbaMacro, LinkRoute::ObjectModel}) {
    EXPECT_FALSE(WorksByTypedText(route));
    EXPECT_TRUE(LispOnlyRefusal(route, "ARES Commander").startsWith("Program ARES Commander "));
  }
}

TEST(LispOnlyProgram, TheStartUpFileHoldsTheSentRoutinesAndTheirStamp) {
  const QString file = StartupLispText();
  for (LispPickRoutine routine : {LispPickRoutine::Point, LispPickRoutine::Rectangle, LispPickRoutine::Element})
    EXPECT_TRUE(file.contains(LispPickDefinition(routine).join('\n'))) << LispRoutineName(routine).toStdString();
  EXPECT_TRUE(file.contains(LispPutDefinition().join('\n')));
  const QString stamp = LispRoutinesStamp();
  EXPECT_EQ(stamp.size(), 16);
  EXPECT_TRUE(file.contains("(setq ZM_VELMORA_LISP \"" + stamp + "\")"));
  EXPECT_TRUE(LispRoutinesProbe("/x/p.tmp").contains("\"" + stamp + "\""));
  EXPECT_TRUE(LispRoutinesProbe("/x/p.tmp").contains("(open \"/x/p.tmp\" \"w\")"));
}

}  // namespace
}  // namespace velmora::cadlink
