/*
 * Tests the part of CadLink that talks to a CAD program: commands, LISP, BASIC and VBA macros, VBA
 * requests and checks, opening drawings, system variables, ending commands and element handles.
 * The fixture builds a CadLink for a given platform. Automation goes to an InProcessAutomation
 * holding one RecordingCad, and every DDE client it makes records into one shared Book, so
 * Record() lists everything the program was told. Waits are recorded instead of slept, the wait
 * dialog gives up at once, and dialogs answer No unless an answer is queued. Macro and VBA tests
 * play the CAD side through onExecute and onCall hooks that read request files and write answer
 * files in the exchange folder. Many tests then check that the folder is left empty.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <filesystem>

#include "ExchangeTestSupport.h"
#include "LinkTestSupport.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/InProcessAutomation.h"
#include "cadlink/Platforms.h"
#include "common/AnswerFile.h"
#include "common/ExchangeFolder.h"
#include "common/ProgramPaths.h"
#include "common/WaitForFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"

namespace velmora::cadlink {
namespace {

using test::RecordingCad;
using test::RecordingDde;

// The wait dialog: the user presses "Przerwij" at once.
class GiveUpWaitDialog : public WaitDialog {
 public:
  // Records the label and gives up at once, so any wait that reaches the dialog ends as given up.
  int ShowModal(WaitFileWatch& watch) override {
    labels.push_back(watch.Label());
    return kWaitGivenUp;
  }
  std::vector<std::string> labels;
};

// Gives the ProgID under which Link registers the recording CAD. Every platform not listed gets
// the AutoCAD ProgID.
QString ProgIdOf(int platform) {
  switch (platform) {
    case kMicroStation7: return "MicroStation.Application";
    case kMicroStation8: return "MicroStationDGN.Application";
    case kIntelliCad: return "ICAD.Application";
    case kTurboCad: return "TurboCAD.Application";
    default: return "AutoCad.Application";
  }
}

bool Exists(const QString& path) { return QFile::exists(path); }

QString Read(const QString& path) {
  return QString::fromStdString(velmora::test::ReadFile(path.toStdString()));
}

void Write(const QString& path, const std::string& bytes) {
  velmora::test::WriteFile(path.toStdString(), bytes);
}

class CadExchangeTest : public ::testing::Test {
 protected:
  // A fresh runtime folder gives each test its own empty exchange folder, which the cleanup checks
  // depend on.
  void SetUp() override {
    test::UseFreshRuntimeFolder();
    folder_ = QString::fromStdString(ExchangeFolder());
    ASSERT_FALSE(folder_.isEmpty());
    // Gives the application an "mbedgninfo" child whose "dgnfilename" is "/d/plan.dgn", logging
    // into the same record as the other objects.
    auto v7info = std::make_shared<test::Recorder>("info", cad_->log);
    v7info->values["dgnfilename"] = QStringLiteral("/d/plan.dgn");
    cad_->app->children["mbedgninfo"] = v7info;
    // The wait dialog is installed globally. TearDown removes it so no later test reaches this
    // fixture's destroyed object.
    SetProgramWaitDialog(&waitDialog_);
  }
  void TearDown() override { SetProgramWaitDialog(nullptr); }

  // A link to `platform` already chosen, reached through automation (`ole`)
  // or DDE; the waits are short.
  CadLink& Link(int platform, bool ole, int versionCode = 0) {
    // Each call replaces link_, so a CadLink reference from an earlier call dangles after the next
    // call. Later tests must keep using only the newest reference.
    CadLinkServices services;
    services.automation = &automation_;
    // Every DDE client the link creates records into the one shared Book, so Record() sees
    // executes from all of them.
    services.makeDdeClient = [book = dde_] { return std::make_unique<RecordingDde>(book); };
    services.desktop = &desktop_;
    services.linkDialogs = &linkDialogs_;
    services.userDialogs = &dialogs_;
    // Waits are recorded in milliseconds instead of slept. The expectations on waits_ trace the
    // exchange's timing without slowing the tests.
    services.wait = [this](int ms) { waits_.push_back(ms); };
    services.openMakerPage = [this](const std::string& page) { pages_.push_back(page); };
    link_ = std::make_unique<CadLink>(services);
    CadLink& link = *link_;
    link.platform = platform;
    link.settings = DefaultLinkSettings(platform);
    link.settings.useAxAuto = ole;
    link.versionCode = versionCode;
    link.cadName = PlatformShortName(platform);
    link.interactive = false;
    // The cancel prefix, which ends a running command, shows up at the head of many recorded
    // texts: "^C^C" for IntelliCAD and "(command)\r" for the others.
    link.cancelPrefix = platform == kIntelliCad ? QStringLiteral("^C^C") : QStringLiteral("(command)\r");
    // The last two times bound the cmdactive waits. In TheCmdactiveWaitIsBounded they show up as
    // three 700 ms polls (2100) and two 700 ms polls (1400).
    link.Exchange().times = {1, 1, 1, 2100, 1400};
    // The recording CAD becomes the active object under the platform's ProgID. This must happen
    // before any exchange call looks it up.
    automation_.SetActive(ProgIdOf(platform), cad_);
    return link;
  }

  // Everything the CAD program was told: automation calls, then DDE executes.
  QStringList Record() const {
    // Automation calls come first, then DDE texts, so the record does not show how the two were
    // interleaved.
    QStringList record;
    for (const QString& call : *cad_->log) record << call;
    for (const QString& text : dde_->executed) record << "dde:" + text;
    return record;
  }

  // Clears only the records. CAD variables, hooks and the current link stay as they are.
  void Clear() {
    cad_->log->clear();
    dde_->executed.clear();
    waits_.clear();
  }

  QString folder_;
  InProcessAutomation automation_{50};
  std::shared_ptr<RecordingCad> cad_ = std::make_shared<RecordingCad>();
  std::shared_ptr<RecordingDde::Book> dde_ = std::make_shared<RecordingDde::Book>();
  test::FakeDesktop desktop_;
  test::ScriptedLinkDialogs linkDialogs_;
  // Dialogs answer No unless a test queues another answer.
  ScriptedDialogs dialogs_{DialogAnswer::No};
  GiveUpWaitDialog waitDialog_;
  std::unique_ptr<CadLink> link_;
  std::vector<int> waits_;
  std::vector<std::string> pages_;  // opened in the browser
};

// Each case pairs a platform, route and version code with the exact calls the program should
// receive. Commands to MicroStation over automation use SendKeyIn when awaited and SendCommand
// otherwise. Some cases get -100 with nothing sent. An empty command sends nothing and still
// returns 1. Version codes choose between RunCommand and SendCommand, and one of them wraps LISP
// in the LSP command.
TEST_F(CadExchangeTest, ACommandTakesThePlatformsRoute) {
  struct Case {
    int platform;
    bool ole;
    int versionCode;
    bool modernEngine;
    QString text;
    bool wait;
    int result;
    QStringList record;
  };
  const Case cases[] = {
      {2, true, 0, false, "PLACE LINE", true, 1, {"queue.SendKeyIn(PLACE LINE)"}},
      {2, true, 0, false, "PLACE LINE", false, 1, {"queue.SendCommand(PLACE LINE,false)"}},
      {1, true, 0, false, "PLACE LINE", false, 1, {"app.MbeSendCommand(PLACE LINE)"}},
      {1, false, 0, false, "PLACE LINE", true, 1, {"dde:PLACE LINE"}},
      {12, true, 0, false, "_LINE\r", false, 1, {"doc.SendCommand(_LINE\r)"}},
      {12, false, 0, false, "_LINE\r", false, 1, {"dde:_LINE\r"}},
      {11, false, 0, false, "_LINE\r", true, 1, {"dde:_LINE\r"}},
      {11, true, 0, false, "_LINE\r", false, -100, {}},
      {21, true, 215, false, "_LINE\r", false, 1, {"app.RunCommand(_LINE\r)"}},
      {21, true, 216, true, "_LINE\r", false, 1, {"doc.SendCommand(_LINE\r)"}},
      // nanoCAD runs LISP only through its LSP command.
      {21, true, 250, true, "(princ)", false, 1, {"doc.SendCommand(LSP\rE\r(princ))"}},
      {12, true, 0, false, "", true, 1, {}},
      {31, true, 0, false, "_LINE\r", false, -100, {}},
  };
  for (const Case& c : cases) {
    Clear();
    CadLink& link = Link(c.platform, c.ole, c.versionCode);
    link.modernIcadEngine = c.modernEngine;
    // cmdactive reads 0, so awaited commands find nothing running to cancel or wait for.
    cad_->doc->variables["cmdactive"] = {0};
    EXPECT_EQ(link.Exchange().SendCadCommand(c.text, c.wait), c.result) << c.platform << c.text.toStdString();
    EXPECT_EQ(Record(), c.record) << c.platform << " " << c.text.toStdString();
    // The link does not keep the connection open after a single command.
    EXPECT_FALSE(link.connectionOpen);
  }
}

TEST_F(CadExchangeTest, AnAwaitedCommandEndsARunningOneFirstAndWaitsForCmdactive) {
  CadLink& link = Link(12, true);
  // Busy, still busy after 500 ms (a command runs: the prefix ends it), then
  // busy once more before it is done.
  cad_->doc->variables["cmdactive"] = {1, 1, 1, 0};
  EXPECT_EQ(link.Exchange().SendCadCommand("_ZOOM _E\r", true), kDone);
  EXPECT_EQ(Record(), (QStringList{"doc.SendCommand((command)\r)", "doc.SendCommand(_ZOOM _E\r)"}));
  EXPECT_EQ(waits_, (std::vector<int>{500, 700}));

  // A script (bit 3) is waited for, but not cancelled.
  Clear();
  // Bit 3 means a script runs. The exchange waits while it is set but sends no cancel prefix, so
  // only the command is recorded.
  cad_->doc->variables["cmdactive"] = {8, 0, 0};
  EXPECT_EQ(link.Exchange().SendCadCommand("_REGEN\r", true), kDone);
  EXPECT_EQ(Record(), QStringList{"doc.SendCommand(_REGEN\r)"});
}

TEST_F(CadExchangeTest, TheCmdactiveWaitIsBounded) {
  CadLink& link = Link(12, true);
  // Never readable: nothing to wait for.
  EXPECT_EQ(link.Exchange().SendCadCommand("_REGEN\r", true), kDone);
  EXPECT_TRUE(waits_.empty());
  // Readable, then no longer (the program went away): 1400 ms at most.
  Clear();
  // After the 0, the null read counts as unreadable. The wait still polls twice and stops at the
  // 1400 ms bound.
  cad_->doc->variables["cmdactive"] = {0, Variant()};
  EXPECT_EQ(link.Exchange().SendCadCommand("_REGEN\r", true), kDone);
  EXPECT_EQ(waits_, (std::vector<int>{700, 700}));
  // A command that never ends: 2100 ms at most.
  Clear();
  // cmdactive stays 2, so the first 500 ms wait is followed by 700 ms polls until the 2100 ms
  // bound.
  cad_->doc->variables["cmdactive"] = {2};
  EXPECT_EQ(link.Exchange().SendCadCommand("_REGEN\r", true), kDone);
  EXPECT_EQ(waits_, (std::vector<int>{500, 700, 700, 700}));
}

TEST_F(CadExchangeTest, LispIsTypedBelowAHundredCharactersOverDdeAndLoadedFromAFileOtherwise) {
  CadLink& link = Link(12, false);
  // 8 characters of opening, 89 x's and 2 of closing make 99, the longest text still typed
  // directly over DDE.
  const QString short99 = "(princ \"" + QString(89, u'x') + "\")";
  ASSERT_EQ(short99.size(), 99);
  EXPECT_EQ(link.Exchange().RunLisp(short99), kDone);
  EXPECT_EQ(Record(), QStringList{"dde:(command)\r" + short99});

  Clear();
  const QString long100 = "(princ \"" + QString(90, u'x') + "\")";
  QString loaded;
  // The LISP file is deleted after the run, so the hook reads it while the load is being executed,
  // using the path between "(load \"" and "\")".
  dde_->onExecute = [&](const QString& text) {
    const qsizetype start = text.indexOf("(load \"") + 7;
    loaded = Read(text.mid(start, text.indexOf("\")") - start));
  };
  EXPECT_EQ(link.Exchange().RunLisp(long100), kDone);
  ASSERT_EQ(dde_->executed.size(), 1u);
  EXPECT_TRUE(dde_->executed[0].startsWith("(command)\r(load \"" + folder_));
  EXPECT_TRUE(dde_->executed[0].endsWith(".lsp\")\r"));
  EXPECT_EQ(loaded, long100 + "\n");
  // One 500 ms wait comes after the load is sent. The check on the next line shows the file is
  // gone afterwards.
  EXPECT_EQ(waits_, std::vector<int>{500});
  EXPECT_TRUE(QDir(folder_).entryList({"*.lsp"}).isEmpty());

  // AutoCAD LT: every LISP text through "_LISP", ended with Escape.
  Clear();
  dde_->onExecute = nullptr;
  link.versionCode = 121;
  link.Exchange().RunLisp("(princ)");
  link.Exchange().RunLisp(long100);
  ASSERT_EQ(dde_->executed.size(), 2u);
  // The LT form wraps even a short text in "_LISP" and ends it with Escape. The long text goes
  // through a loaded file in the same wrapper.
  EXPECT_EQ(dde_->executed[0], "(command)\r_LISP\r(princ)\x1b");
  EXPECT_TRUE(dde_->executed[1].startsWith("(command)\r_LISP\r(load \""));
  EXPECT_TRUE(dde_->executed[1].endsWith(".lsp\")\r\x1b"));
}

TEST_F(CadExchangeTest, LispOverAutomation) {
  // AutoCAD: a file, loaded from a trusted folder, the old trusted paths back.
  CadLink& link = Link(12, true);
  // The exchange folder is appended to TRUSTEDPATHS for the load and the old value is set back
  // afterwards. That accounts for the three records.
  cad_->doc->variables["trustedpaths"] = {QStringLiteral("/opt/lsp")};
  EXPECT_EQ(link.Exchange().RunLisp("(princ)"), kDone);
  const QStringList record = Record();
  ASSERT_EQ(record.size(), 3);
  EXPECT_EQ(record[0], "doc.SetVariable(TRUSTEDPATHS,/opt/lsp;" + folder_ + ";)");
  EXPECT_TRUE(record[1].startsWith("doc.SendCommand((command)\r(load \"" + folder_));
  EXPECT_EQ(record[2], "doc.SetVariable(TRUSTEDPATHS,/opt/lsp)");

  // IntelliCAD before the new engine evaluates it directly.
  Clear();
  CadLink& icad = Link(21, true, 215);
  EXPECT_EQ(icad.Exchange().RunLisp("(princ)"), kDone);
  // The IntelliCAD version code below the new engine evaluates the text directly instead of
  // loading a file.
  EXPECT_EQ(Record(), QStringList{"doc.EvaluateLispExpression((princ))"});

  // A platform with no LISP route returns kNotPossible.
  EXPECT_EQ(Link(31, true).Exchange().RunLisp("(princ)"), kNotPossible);
}

TEST_F(CadExchangeTest, MicroStationKeyinsOf256CharactersGoThroughATailFile) {
  CadLink& link = Link(1, false);
  // A 255-character key-in fits and is sent whole.
  const QString whole = QString(255, u'a');
  EXPECT_EQ(link.Exchange().SendCadCommand(whole, true), kDone);
  EXPECT_EQ(Record(), QStringList{"dde:" + whole});

  Clear();
  const QString head = "PLACE LINE;xy=1,2";
  const QString tail = QString(250, u'b');
  // 17 + 1 + 250 = 268 characters, too long for one key-in. The exchange sends the head and ";@"
  // plus a file holding the tail.
  ASSERT_EQ((head + ";" + tail).size(), 268);
  QString tailText;
  // The hook reads the tail file during the execute, taking its path from after ";@".
  dde_->onExecute = [&](const QString& text) { tailText = Read(text.mid(text.indexOf(";@") + 2)); };
  EXPECT_EQ(link.Exchange().SendCadCommand(head + ";" + tail, true), kDone);
  ASSERT_EQ(dde_->executed.size(), 1u);
  const QString sent = dde_->executed[0];
  EXPECT_TRUE(sent.startsWith(head + ";@" + folder_)) << sent.toStdString();
  EXPECT_LT(sent.size(), 256);
  EXPECT_EQ(tailText, tail + "\n");
  // When awaited, the tail file is deleted after the wait.
  EXPECT_FALSE(Exists(sent.mid(sent.indexOf(";@") + 2)));  // deleted after the wait

  // Without the wait the tail stays until the program ends.
  Clear();
  EXPECT_EQ(link.Exchange().SendCadCommand(head + ";" + tail, false), kDone);
  ASSERT_EQ(dde_->executed.size(), 1u);
  EXPECT_TRUE(Exists(dde_->executed[0].mid(dde_->executed[0].indexOf(";@") + 2)));

  // No ";" early enough: nothing is sent rather than half a command.
  Clear();
  // A key-in is split only at a ";". Here the first ";" comes after 300 characters, too late for a
  // head that fits, so nothing is sent.
  EXPECT_EQ(link.Exchange().SendCadCommand(QString(300, u'a') + ";b", true), kFailed);
  EXPECT_TRUE(dde_->executed.empty());
}

// MicroStation over DDE that runs the macro files it is told to: the file a
// macro writes gets `answer` (nothing when `answer` is empty).
class BasicMacroTest : public CadExchangeTest {
 protected:
  // Each call builds a new link through Link, so any earlier MicroStation link dangles. macros_
  // collects the text of every macro run, in order.
  CadLink& MicroStation(std::string answer) {
    CadLink& link = Link(1, false);
    dde_->onExecute = [this, answer](const QString& text) {
      const QString macro = test::MacroPathOf(text);
      macros_ << Read(macro);
      const QString output = test::OutputFileOf(macro);
      // Only macros that name an output file get the answer. An empty answer leaves every wait
      // unanswered.
      if (!output.isEmpty() && !answer.empty()) Write(output, answer);
    };
    return link;
  }
  QStringList macros_;
};

TEST_F(BasicMacroTest, AReservedTailIsAwaitedThroughItsMarker) {
  CadLink& link = MicroStation("123\n");
  // The five empty lines before "End Sub" are the reserved tail. The exchange fills it with code
  // that opens a marker file in the exchange folder, so no separate wait macro is needed.
  const QStringList lines{"Sub main", "MbeSendCommand \"NULL\"", "", "", "", "", "", "End Sub"};
  EXPECT_EQ(link.Exchange().RunBasicMacro(lines, true), kDone);
  // A single DDE execute, unlike the untailed macro below, which also needs "wait.bas".
  EXPECT_EQ(Record(), QStringList{"dde:MACRO " + folder_ + "zmustnc.bas"});
  ASSERT_EQ(macros_.size(), 1);
  EXPECT_TRUE(macros_[0].contains(" \n \n \n \n \n \nOpen \"" + folder_));
  EXPECT_FALSE(Exists(folder_ + "zmustnc.bas"));
  // A successful awaited run leaves no file at all in the exchange folder.
  EXPECT_TRUE(QDir(folder_).entryList(QDir::Files).isEmpty());
}

TEST_F(BasicMacroTest, AGivenUpWaitLeavesTheAbandonedMarkAndTheNextRunGoesOn) {
  CadLink& link = MicroStation("");
  const QStringList lines{"Sub main", "", "", "", "", "", "End Sub"};
  // No answer is ever written, so the wait reaches the dialog. It gives up and the run returns
  // kFailed.
  EXPECT_EQ(link.Exchange().RunBasicMacro(lines, true), kFailed);
  ASSERT_EQ(waitDialog_.labels.size(), 1u);  // "Przerwij" pressed
  EXPECT_EQ(waitDialog_.labels[0], "Komunikacja z MicroStation...");
  // The .bab file marks the abandoned run and stays behind.
  EXPECT_TRUE(Exists(folder_ + "zmustnc.bab"));

  // Without a wait the macro is sent and stays until the next run.
  Clear();
  EXPECT_EQ(link.Exchange().RunBasicMacro({"Sub main", "End Sub"}, false), kDone);
  // The next run removes the abandoned mark. Without a wait, the macro file stays until the run
  // after.
  EXPECT_FALSE(Exists(folder_ + "zmustnc.bab"));
  EXPECT_EQ(Read(folder_ + "zmustnc.bas"), "Sub main\nEnd Sub\n");
}

TEST_F(BasicMacroTest, AnAwaitedMacroWithoutReservedTailWaitsForTheQueue) {
  CadLink& link = MicroStation("123\n");
  EXPECT_EQ(link.Exchange().RunBasicMacro({"Sub main", "End Sub"}, true), kDone);
  // A macro with no reserved tail is followed by "wait.bas", whose answer shows that the macro
  // queue has reached it.
  EXPECT_EQ(Record(), (QStringList{"dde:MACRO " + folder_ + "zmustnc.bas",
                                   "dde:MACRO " + folder_ + "wait.bas"}));
  EXPECT_TRUE(QDir(folder_).entryList(QDir::Files).isEmpty());

  // The queue that never answers: given up.
  Clear();
  CadLink& silent = MicroStation("");
  EXPECT_EQ(silent.Exchange().WaitForMacroQueue(), kFailed);

  // MicroStation CONNECT has no BASIC.
  silent.cadVersionNumber = 10;
  EXPECT_EQ(silent.Exchange().RunBasicMacro({"Sub main", "End Sub"}, false), kFailed);
}

TEST_F(BasicMacroTest, VersionAndDrawingNameComeFromQueryMacros) {
  CadLink& link = MicroStation("Version 08.11.09.578\n1\n");
  EXPECT_DOUBLE_EQ(link.GetCadVersion(), 8.1109578);
  EXPECT_TRUE(macros_[0].contains("version = MbeSession.msVersion"));

  // The quotes and the trailing CR LF around the name are dropped.
  CadLink& named = MicroStation("\"/d/my plan.dgn\"\r\n");
  EXPECT_EQ(named.Exchange().GetActiveDrawingName(), "/d/my plan.dgn");
  // Garbage and half answers: no name, no crash.
  EXPECT_EQ(MicroStation(std::string("\"/d/a\0b", 6)).Exchange().GetActiveDrawingName(), "");
  EXPECT_EQ(MicroStation(std::string(kMaxAnswerFileBytes + 1, 'x')).Exchange().GetActiveDrawingName(),
            "");
  EXPECT_EQ(MicroStation("").Exchange().GetActiveDrawingName(), "");
  // Every query leaves no .tmp answer file behind, whatever the answer was.
  EXPECT_TRUE(QDir(folder_).entryList({"*.tmp"}).isEmpty());
}

// The route depends on platform, route, product name and version code. Loader and unloader names
// differ by product: LoadDVB, LoadZVB or LoadVBI. The macro name may be prefixed with ThisDocument
// or have its module dropped. GstarCAD unloads first and types "-vbarun". progeCAD does not
// unload. MicroStation sends VBA key-ins.
TEST_F(CadExchangeTest, VbaMacrosTakeThePlatformsRoute) {
  struct Case {
    int platform;
    bool ole;
    const char* cadName;
    int versionCode;
    QStringList record;
  };
  const QString p = "/k/p.dvb";
  const Case cases[] = {
      {12, true, "AutoCAD", 0,
       {"app.LoadDVB(/k/p.dvb)", "app.RunMacro(ThisDrawing.DumpElements)", "app.UnloadDVB(/k/p.dvb)"}},
      {12, false, "AutoCAD", 0,
       {"dde:(command)\r_-VBARUN \"/k/p.dvb!ThisDrawing.DumpElements\"\r",
        "dde:(command)\r_VBAUNLOAD \"/k/p.dvb\"\r"}},
      {21, true, "ZwCAD", 215,
       {"app.LoadZVB(/k/p.dvb)", "app.RunMacro(ThisDocument.DumpElements)", "app.UnloadZVB(/k/p.dvb)"}},
      {21, true, "progeCAD", 210, {"app.LoadDVB(/k/p.dvb)", "app.RunMacro(DumpElements)"}},
      {21, true, "GstarCAD", 223,
       {"app.UnloadVBI(/k/p.dvb)", "app.LoadVBI(/k/p.dvb)", "app.RunCommand(^C^C-vbarun\rDumpElements\r)",
        "app.UnloadVBI(/k/p.dvb)"}},
      {1, true, "MicroStation", 0,
       {"app.MbeSendCommand(VBA LOAD /k/p.dvb)", "app.MbeSendCommand(VBA RUN ThisDrawing.DumpElements)",
        "app.MbeSendCommand(VBA UNLOAD /k/p.dvb)"}},
      {2, true, "MicroStation", 0,
       {"queue.SendKeyIn(VBA LOAD \"/k/p.dvb\")", "queue.SendKeyIn(VBA RUN ThisDrawing.DumpElements)",
        "queue.SendKeyIn(VBA UNLOAD /k/p.dvb)"}},
  };
  for (const Case& c : cases) {
    Clear();
    CadLink& link = Link(c.platform, c.ole, c.versionCode);
    link.cadName = c.cadName;
    link.Exchange().vbaProjectPath = p;
    EXPECT_EQ(link.Exchange().RunVbaMacro("ThisDrawing.DumpElements"), kDone) << c.cadName;
    EXPECT_EQ(Record(), c.record) << c.cadName;
    // GstarCAD 2012 pauses around its typed command.
    if (c.versionCode == 223) {
      // The three waits surround GstarCAD's unload, load and typed command.
      EXPECT_EQ(waits_, (std::vector<int>{100, 600, 100}));
    }
  }

  // MicroStation over DDE: a BASIC macro of key-ins.
  Clear();
  CadLink& ustn = Link(1, false);
  ustn.Exchange().vbaProjectPath = "/k/p.mvba";
  // Over DDE, MicroStation gets one BASIC macro whose MbeSendCommand runs the VBA macro.
  EXPECT_EQ(ustn.Exchange().RunVbaMacro("ThisDrawing.VbaCheck"), kDone);
  EXPECT_EQ(Record(), QStringList{"dde:MACRO " + folder_ + "zmustnc.bas"});
  EXPECT_TRUE(Read(folder_ + "zmustnc.bas").contains("MbeSendCommand \"VBA RUN ThisDrawing.VbaCheck\""));

  // VBA off, or no project: nothing runs.
  Clear();
  CadLink& off = Link(12, true);
  off.Exchange().vbaProjectPath = p;
  off.settings.useVbaMacro = false;
  EXPECT_EQ(off.Exchange().RunVbaMacro("ThisDrawing.VbaCheck"), kFailed);
  off.settings.useVbaMacro = true;
  off.Exchange().vbaProjectPath.clear();
  EXPECT_EQ(off.Exchange().RunVbaMacro("ThisDrawing.VbaCheck"), kFailed);
  // Neither the switched-off setting nor the empty project path sends anything to the program.
  EXPECT_TRUE(Record().isEmpty());
}

TEST_F(CadExchangeTest, AVbaRequestHandsItsLinesOverAndReadsTheReply) {
  struct Case {
    const char* name;
    std::string out;  // nothing written when empty
    std::string end;
    bool success;
  };
  const std::string oversized(kMaxAnswerFileBytes + 1, '1');
  const Case cases[] = {
      {"answered", "1\n10.5\n", "_\n", true},
      {"failed", "1\n", "0\n", false},
      {"no reply", "", "_\n", false},
      {"oversized reply", oversized, "_\n", false},
      {"half an end file", "1\n", "", false},
      {"never ends", "", "", false},
  };
  for (const Case& c : cases) {
    CadLink& link = Link(12, true);
    link.Exchange().vbaProjectPath = "/k/p.dvb";
    QString request;
    cad_->app->onCall["runmacro"] = [&](const VariantList&) {
      // The request file must already be complete when the macro starts. It holds the request name
      // followed by each argument, one a line.
      request = Read(folder_ + "Kadrix_in.tmp");
      if (!c.out.empty()) Write(folder_ + "Kadrix_out.tmp", c.out);
      if (!c.end.empty()) Write(folder_ + "Kadrix_end.tmp", c.end);
      // This case leaves an end file that exists but is empty.
      if (std::string(c.name) == "half an end file") Write(folder_ + "Kadrix_end.tmp", "");
    };
    QStringList reply;
    EXPECT_EQ(link.Exchange().VbaRequest("DumpElements", {"/d/dump.txt", "1", "2"},
                                          "ThisDrawing.DumpElements", &reply),
              c.success)
        << c.name;
    EXPECT_EQ(request, "DumpElements\n/d/dump.txt\n1\n2\n") << c.name;
    if (c.success) {
      EXPECT_EQ(reply, (QStringList{"1", "10.5"}));
    }
    // In every case, successful or not, the in, out and end files are removed.
    EXPECT_TRUE(QDir(folder_).entryList(QDir::Files).isEmpty()) << c.name;
  }
  // A macro that cannot be started is not waited for.
  CadLink& none = Link(12, true);
  waitDialog_.labels.clear();
  EXPECT_FALSE(none.Exchange().VbaRequest("DumpElements", {"/d/dump.txt"}, "ThisDrawing.DumpElements"));
  EXPECT_TRUE(waitDialog_.labels.empty());
  EXPECT_TRUE(QDir(folder_).entryList(QDir::Files).isEmpty());
}

TEST_F(CadExchangeTest, TheVbaCheckPassesWhenTheMacroWritesItsFile) {
  CadLink& link = Link(12, true);
  link.Exchange().vbaProjectPath = "/k/p.dvb";
  link.Exchange().vbaCheckPending = true;
  // The fake macro writes the check file only when the sent command runs VbaCheck. That file is
  // what makes the check pass.
  cad_->doc->onCall["sendcommand"] = [&](const VariantList& args) {
    if (args.value(0).ToString().contains("VbaCheck")) Write(folder_ + "Kadrix_chk.tmp", "1\n");
  };
  // The check runs on an open connection.
  link.OpenCadConnection();
  link.Exchange().RunVbaCheck();
  EXPECT_FALSE(link.Exchange().vbaCheckPending);
  EXPECT_TRUE(link.settings.useVbaMacro);
  // Even over automation, the check is typed as _-VBARUN and the project is unloaded afterwards.
  EXPECT_EQ(Record(), (QStringList{"doc.SendCommand((command)\r_-VBARUN \"/k/p.dvb!ThisDrawing.VbaCheck\"\r)",
                                   "doc.SendCommand(_VBAUNLOAD \"/k/p.dvb\"\r)"}));
  EXPECT_FALSE(Exists(folder_ + "Kadrix_chk.tmp"));
  EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(CadExchangeTest, AFailedVbaCheckSwitchesVbaOffAndSaysWhy) {
  struct Case {
    const char* fullName;
    const char* version;
    const char* name;
    int versionCode;  // afterwards
    MessageIcon shown;
    bool question;
  };
  // The program's full name and version decide the outcome. An LT program gets version code 121
  // and no message. One version gets a warning question offering a page. Others get a plain
  // warning. BricsCAD loads the project before running the check.
  const Case cases[] = {
      {"C:/AutoCAD LT 2008/acadlt.exe", "17.1", "AutoCAD", 121, MessageIcon::Information, false},
      {"C:/AutoCAD 2012/acad.exe", "18.2s (LMS Tech)", "AutoCAD", 0, MessageIcon::Warning, true},
      {"C:/AutoCAD 2008/acad.exe", "17.1s", "AutoCAD", 0, MessageIcon::Warning, false},
      {"C:/Bricsys/bricscad.exe", "18.2", "BricsCAD", 0, MessageIcon::Warning, false},
  };
  for (const Case& c : cases) {
    dialogs_.Clear();
    Clear();
    cad_->app->values["fullname"] = QString(c.fullName);
    cad_->app->values["version"] = QString(c.version);
    cad_->app->values["name"] = QString(c.name);
    CadLink& link = Link(12, true);
    link.Exchange().vbaProjectPath = "/k/p.dvb";
    link.OpenCadConnection();
    // A queued Yes makes the question open the page. Where no question is asked, no page opens.
    dialogs_.QueueAnswer(DialogAnswer::Yes);  // to the question: the VBA module's page
    pages_.clear();
    link.Exchange().RunVbaCheck();
    EXPECT_EQ(pages_, c.question ? std::vector<std::string>{"support/autocad2010vba"}
                                 : std::vector<std::string>{})
        << c.fullName;
    EXPECT_FALSE(link.settings.useVbaMacro) << c.fullName;
    EXPECT_FALSE(link.settings.preferVbaMacro) << c.fullName;
    EXPECT_EQ(link.versionCode, c.versionCode) << c.fullName;
    if (c.versionCode == 121) {
      EXPECT_TRUE(dialogs_.Shown().empty());
      continue;
    }
    ASSERT_EQ(dialogs_.Shown().size(), 1u) << c.fullName;
    EXPECT_EQ(dialogs_.Shown()[0].isQuestion, c.question) << c.fullName;
    EXPECT_EQ(dialogs_.Shown()[0].icon, c.shown) << c.fullName;
    if (std::string(c.name) == "BricsCAD") {
      EXPECT_EQ(Record().mid(0, 2),
                (QStringList{"doc.SendCommand((command)\r_-VBALOAD \"/k/p.dvb\"\r)",
                             "doc.SendCommand((command)\r_-VBARUN VbaCheck\r)"}));
    }
  }
}

TEST_F(CadExchangeTest, TheVbaProjectIsChosenByProduct) {
  // Only these project files are installed, so products whose project is missing get none.
  const test::InstalledKadrixFiles installed(
      {"Kadrix_1_2.dvb", "Kadrix_1_Brics12_2.dvb", "Kadrix_1_gstar2012_3.vbi", "Kadrix_1_2.mvba",
       "Kadrix_1_5.zvb"});
  struct Case {
    int platform;
    const char* cadName;
    int versionCode;
    const char* version;
    const char* path;
    const char* project;  // empty: no VBA
  };
  const Case cases[] = {
      {12, "AutoCAD", 0, "17.2", "C:/AutoCAD", "Kadrix_1_2.dvb"},
      {12, "Bricscad", 0, "12.1", "C:/Bricsys/V12", "Kadrix_1_Brics12_2.dvb"},
      {12, "Bricscad", 0, "13.1", "C:/Bricsys/V13", ""},
      {12, "ZwCAD+", 0, "18.1", "C:/ZWCAD+", ""},
      {21, "GstarCAD", 223, "2012", "", "Kadrix_1_gstar2012_3.vbi"},
      {21, "GstarCAD", 222, "2010", "", ""},  // its project is not installed
      {21, "ZwCAD", 215, "2010", "", "Kadrix_1_5.zvb"},
      {2, "MicroStation", 0, "", "", "Kadrix_1_2.mvba"},
  };
  for (const Case& c : cases) {
    Clear();
    cad_->app->values["version"] = QString(c.version);
    cad_->app->values["path"] = QString(c.path);
    CadLink& link = Link(c.platform, true, c.versionCode);
    link.cadName = c.cadName;
    link.OpenCadConnection();
    link.Exchange().ChooseVbaProject();
    // An empty project name means no VBA at all: an empty path, and both VBA settings off.
    const QString expected = *c.project ? installed.Path(c.project) : QString();
    EXPECT_EQ(link.Exchange().vbaProjectPath, expected) << c.cadName << " " << c.path;
    EXPECT_EQ(link.settings.useVbaMacro, *c.project != 0) << c.cadName << " " << c.path;
    EXPECT_EQ(link.settings.preferVbaMacro, *c.project != 0) << c.cadName << " " << c.path;
    // ZwCAD 2010's project is test-loaded.
    if (c.versionCode == 215) {
      // The ZwCAD project is loaded and unloaded once as a test.
      EXPECT_EQ(Record(), (QStringList{"app.LoadZvb(" + expected + ")", "app.UnloadZvb(" + expected + ")"}));
    }
  }
  // AutoCAD 2015 and later take no cancel prefix.
  cad_->app->values["version"] = QStringLiteral("20.0s");
  CadLink& acad2015 = Link(12, true);
  acad2015.OpenCadConnection();
  acad2015.Exchange().ChooseVbaProject();
  EXPECT_EQ(acad2015.cancelPrefix, "");
  // MicroStation CONNECT: no VBA project.
  CadLink& connect = Link(2, true);
  // A MicroStation version of 10 or more gets no VBA project.
  connect.cadVersionNumber = 10.1;
  connect.Exchange().ChooseVbaProject();
  EXPECT_EQ(connect.Exchange().vbaProjectPath, "");
}

TEST_F(CadExchangeTest, OpeningADrawing) {
  struct Case {
    int platform;
    bool ole;
    QString path;
    int result;
    QStringList record;
  };
  // Paths with spaces are quoted. A path with a quote, or a ";" over MicroStation DDE, would let
  // the rest run as commands, so it is refused with 0 and nothing sent. A platform without the
  // route gives -100.
  const Case cases[] = {
      {12, false, "/d/my plan.dwg", 1, {"dde:(command)\r_FILEOPEN \"/d/my plan.dwg\"\r"}},
      {12, false, "/d/plan.dwg", 1, {"dde:(command)\r_FILEOPEN /d/plan.dwg\r"}},
      // A quote would end the path early and run the rest as commands.
      {12, false, "/d/a\"\r_ERASE\r.dwg", 0, {}},
      {12, true, "/d/plan.dwg", 1, {"doc.Open(/d/plan.dwg)"}},
      {2, true, "/d/plan.dgn", 1, {"app.OpenDesignFile(/d/plan.dgn)"}},
      {1, false, "/d/plan.dgn", 1, {"dde:RD=/d/plan.dgn"}},
      {1, false, "/d/a;DELETE.dgn", 0, {}},
      {31, true, "/d/plan.tcw", -100, {}},
  };
  for (const Case& c : cases) {
    Clear();
    CadLink& link = Link(c.platform, c.ole);
    EXPECT_EQ(link.Exchange().OpenDrawing(c.path), c.result) << c.path.toStdString();
    EXPECT_EQ(Record(), c.record) << c.path.toStdString();
  }
}

TEST_F(CadExchangeTest, SystemVariables) {
  CadLink& link = Link(12, true);
  EXPECT_EQ(link.Exchange().SetCadVariable("CMDECHO", 0), kDone);
  EXPECT_EQ(Record(), QStringList{"doc.SetVariable(CMDECHO,0)"});
  // Refused in every form: typed instead.
  Clear();
  // With SetVariable failing, the value is tried in four forms and then typed, five records in
  // all. The typed value is rounded to five significant digits: 0.1234567 becomes 0.12346.
  cad_->doc->failing.insert("setvariable");
  EXPECT_EQ(link.Exchange().SetCadVariable("PDSIZE", 0.1234567), kDone);
  EXPECT_EQ(Record().last(), "doc.SendCommand(PDSIZE 0.12346\r)");
  EXPECT_EQ(Record().size(), 5);  // as given, integer, double, text, then typed

  Clear();
  CadLink& dde = Link(12, false);
  EXPECT_EQ(dde.Exchange().SetCadVariable("CMDECHO", 1), kDone);
  // A value with a carriage return would end the typed command early, so it is refused and not
  // sent.
  EXPECT_EQ(dde.Exchange().SetCadVariable("CMDECHO", "1\r_ERASE"), kFailed);
  EXPECT_EQ(Record(), QStringList{"dde:CMDECHO 1\r"});
  // Setting variables is not possible on this platform.
  EXPECT_EQ(Link(2, true).Exchange().SetCadVariable("CMDECHO", 1), kNotPossible);
}

TEST_F(CadExchangeTest, EndingTheRunningCommand) {
  struct Case {
    int platform;
    bool ole;
    bool startDefault;
    int result;
    QStringList record;
  };
  // startDefault picks StartDefaultCommand on one MicroStation route. The AutoCAD route sends the
  // cancel prefix alone, and the IntelliCAD route sends "^C^C" through RunCommand.
  const Case cases[] = {
      {2, true, true, 1, {"state.StartDefaultCommand()"}},
      {2, true, false, 1, {"queue.SendCommand(null,false)"}},
      {1, false, false, 1, {"dde:null"}},
      {12, true, false, 1, {"doc.SendCommand((command)\r)"}},
      {21, true, true, 1, {"app.RunCommand(^C^C)"}},
      {41, true, true, -100, {}},
  };
  for (const Case& c : cases) {
    Clear();
    CadLink& link = Link(c.platform, c.ole);
    EXPECT_EQ(link.Exchange().ResetCadCommand(c.startDefault), c.result) << c.platform;
    EXPECT_EQ(Record(), c.record) << c.platform;
  }
}

TEST_F(CadExchangeTest, ElementIdentity) {
  auto line = std::make_shared<test::Recorder>("line", cad_->log);
  line->values["handle"] = QStringLiteral("2F");
  // HandleToObject returns the recorded line, whose "handle" answers "2F", so the round trip can
  // be checked.
  cad_->doc->children["handletoobject"] = line;
  CadLink& link = Link(12, true);
  link.OpenCadConnection();
  const Variant element = link.Exchange().ElementFromHandle("2F", 0);
  ASSERT_TRUE(element.IsObject());
  EXPECT_EQ(link.Exchange().HandleOfElement(element), "2F");
  EXPECT_EQ(Record(), QStringList{"doc.HandleToObject(2F)"});
  // A failing lookup yields a non-object rather than an exception. A null element has an empty
  // handle.
  cad_->doc->failing.insert("handletoobject");
  EXPECT_FALSE(link.Exchange().ElementFromHandle("2E", 0).IsObject());
  EXPECT_EQ(link.Exchange().HandleOfElement(Variant()), "");
}

TEST_F(CadExchangeTest, TheCancelWindowProgramGetsItsArgumentsOneByOne) {
  CadLink& link = Link(12, true);
  {
    // With the cancel-window program not installed, nothing starts and the call returns false.
    const test::InstalledKadrixFiles none({});
    EXPECT_FALSE(link.Exchange().StartCancelWindow("Trwa", "Przerwij", "op.tmp", "br.tmp", false));
  }
  // A stand-in that writes down its arguments, one a line.
  const test::InstalledKadrixFiles installed({"velmora-cancel-window"});
  const QString program = installed.Path("velmora-cancel-window");
  const QString record = QString::fromStdString(velmora::test::MakeScratchFolder("args").string()) + "/args";
  // The script writes to a .part file and then renames it, so the wait below sees the record only
  // once it is complete.
  Write(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toStdString() + ".part'\nmv '" +
                     record.toStdString() + ".part' '" + record.toStdString() + "'\n");
  // The script must be executable for StartCancelWindow to run it.
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(link.Exchange().StartCancelWindow("Trwa transformacja plików CAD", "Przerwij",
                                                "KadrixTrans_op.tmp", "KadrixTrans_br.tmp", true));
  ASSERT_EQ(WaitForFile(record.toStdString(), WaitFileMode::Exists, {}, WaitMode::Silent, 10, {}),
            kWaitFileExists);
  // Each argument arrives whole on its own line, spaces included. The final true flag arrives as
  // "X".
  EXPECT_EQ(Read(record),
            "Trwa transformacja plików CAD\nPrzerwij\nKadrixTrans_op.tmp\nKadrixTrans_br.tmp\nX\n");
}

}  // namespace
}  // namespace velmora::cadlink
