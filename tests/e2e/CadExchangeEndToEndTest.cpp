// Commands, LISP, BASIC macros and the VBA exchange against the real
// velmora-cadsim on a virtual X display, through the link's own socket
// automation and DDE client.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "LinkTestSupport.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/ScriptStrings.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketDdeClient.h"
#include "cadlink/SocketFolder.h"
#include "cadlink/X11Desktop.h"
#include "common/ExchangeFolder.h"
#include "support/ScriptedDialogs.h"
#include "SimulatorProcess.h"
#include "support/TestFolders.h"

namespace velmora::cadlink {
namespace {

// The simulator opens this drawing; the tests compare the active drawing name with its absolute
// path.
const QString kSample = QStringLiteral(VELMORA_TEST_DATA "/cadsim/sample.dxf");

// Starts the simulator for one platform code with the sample drawing loaded.
class Simulator : public velmora::test::SimulatorProcess {
 public:
  explicit Simulator(const QString& code)
      : SimulatorProcess({QStringLiteral("--platform"), code, QStringLiteral("--drawing"), kSample}) {}
};

// Returns an empty string when the file cannot be opened, so a missing answer fails the comparison
// instead of stopping the test.
QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class CadExchangeEndToEnd : public ::testing::Test {
 protected:
  // Each test gets a fresh runtime folder before the socket folder is made; EnsureSocketFolder
  // returns an empty string on success.
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
    test::UseFreshRuntimeFolder();
    ASSERT_TRUE(EnsureSocketFolder().isEmpty());
    // A folder whose name needs escaping in every language the link writes.
    scratch_ = QString::fromStdString(velmora::test::MakeScratchFolder("e2e").string()) + "/Łódź \"nowa\"";
    std::filesystem::create_directories(scratch_.toStdString());
  }
  // Each call replaces the automation object and the CadLink, so a reference from an earlier call
  // must not be used after the next one. The link is set to run without interaction, and only
  // platform 12 gets a cancel prefix.
  CadLink& Link(int platform, bool ole) {
    SocketAutomationOptions options;
    options.timeouts = {1000, 5000};
    options.busyLimitMs = 10000;
    options.createWaitMs = 3000;
    automation_ = std::make_unique<SocketAutomation>(options);
    CadLinkServices services;
    services.automation = automation_.get();
    services.makeDdeClient = [] { return std::make_unique<SocketDdeClient>(LinkTimeouts{1000, 5000}, 10000); };
    services.linkDialogs = &dialogs_;
    services.userDialogs = &questions_;
    services.applicationTitle = QStringLiteral("Velmora");
    link_ = std::make_unique<CadLink>(services);
    link_->platform = platform;
    link_->settings.useAxAuto = ole;
    link_->interactive = false;
    link_->cancelPrefix = platform == 12 ? QStringLiteral("(command)\r") : QString();
    link_->Exchange().times = {3, 3, 3, 20000, 3000};
    return *link_;
  }
  // LISP that writes `value` (a LISP expression) to `path`.
  static QString WriteLisp(const QString& path, const QString& value) {
    // The path is passed through LispString so the quotes and Polish letters of the scratch folder
    // survive inside the LISP string; the final \r ends the command line.
    return "(setq f (open " + LispString(path) + " \"w\")) (princ " + value + " f) (close f)\r";
  }

  QString scratch_;
  std::unique_ptr<SocketAutomation> automation_;
  test::ScriptedLinkDialogs dialogs_;
  ScriptedDialogs questions_{DialogAnswer::No};
  std::unique_ptr<CadLink> link_;
};

// LISP under 100 characters is typed over DDE; longer LISP is written to a .lsp file in the
// exchange folder and loaded from there.
TEST_F(CadExchangeEndToEnd, LispOverDdeIsTypedOrLoadedFromAFile) {
  Simulator sim("12");
  ASSERT_TRUE(sim.Serves(SocketKind::Dde, "AutoCAD.R24.DDE"));
  CadLink& link = Link(12, false);
  const QString answer = scratch_ + "/dde.txt";
  // Below 100 characters: typed; the next one is longer and goes through a file.
  ASSERT_LT(QStringLiteral("(setq zm_e2e 7)\r").size(), 100);
  EXPECT_EQ(link.Exchange().RunLisp("(setq zm_e2e 7)\r"), kDone);
  ASSERT_GE(WriteLisp(answer, "zm_e2e").size(), 100);
  EXPECT_EQ(link.Exchange().RunLisp(WriteLisp(answer, "zm_e2e")), kDone);
  EXPECT_EQ(ReadText(answer), "7");
  // The .lsp file the long command went through has been removed from the exchange folder.
  EXPECT_TRUE(QDir(QString::fromStdString(ExchangeFolder())).entryList({"*.lsp"}).isEmpty());
  // RunLisp closes the connection it opened.
  EXPECT_FALSE(link.connectionOpen);
}

TEST_F(CadExchangeEndToEnd, LispOverAutomationIsLoadedAndAwaited) {
  Simulator sim("12");
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, "AutoCAD.Application"));
  CadLink& link = Link(12, true);
  const QString answer = scratch_ + "/ole.txt";
  EXPECT_EQ(link.Exchange().RunLisp(WriteLisp(answer, "(+ 40 2)")), kDone);
  // Over automation RunLisp waits for the command, so the file holds (+ 40 2), that is 42, by the
  // time it returns.
  EXPECT_EQ(ReadText(answer), "42");  // the awaited command has run
  EXPECT_EQ(link.Exchange().SetCadVariable("CMDECHO", 0), kDone);
  EXPECT_EQ(link.Exchange().ResetCadCommand(false), kDone);
}

TEST_F(CadExchangeEndToEnd, VbaCheckAndRequestReachTheLinkMacros) {
  Simulator sim("12");
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, "AutoCAD.Application"));
  ASSERT_TRUE(sim.Serves(SocketKind::Dde, "AutoCAD.R24.DDE"));
  // Both technologies are tried in turn; Link() builds a new link on each pass, while the scripted
  // questions are shared, so none may be shown on either pass.
  for (bool ole : {true, false}) {
    CadLink& link = Link(12, ole);
    link.Exchange().vbaProjectPath = "/opt/Kadrix/Kadrix_1_2.dvb";
    link.Exchange().vbaCheckPending = true;
    link.OpenCadConnection();
    link.Exchange().RunVbaCheck();
    link.CloseCadConnection();
    EXPECT_TRUE(link.settings.useVbaMacro) << ole;
    EXPECT_TRUE(questions_.Shown().empty()) << ole;

    QStringList reply;
    // The request goes to the VBA project set above; the simulator's reply splits into five
    // fields.
    ASSERT_TRUE(link.Exchange().VbaRequest({}, {}, "ThisDrawing.GetDrawingBoundingBox", &reply)) << ole;
    ASSERT_EQ(reply.size(), 5) << ole;
    EXPECT_EQ(reply[0], "1");
  }
}

// Platform 1 talks only over the DDE service Ustn.
TEST_F(CadExchangeEndToEnd, MicroStationRunsBasicMacrosWithAReservedTail) {
  Simulator sim("1");
  ASSERT_TRUE(sim.Serves(SocketKind::Dde, "Ustn"));
  CadLink& link = Link(1, false);
  const QString answer = scratch_ + "/ustn.txt";
  // The macro ends with empty lines before End Sub; it writes "gotowe" to the answer file, which
  // is read back after the run.
  const QStringList macro{"Sub main", "Open " + BasicString(answer) + " For Output As #1",
                          "Print #1,\"gotowe\"", "Close #1", "", "", "", "", "", "End Sub"};
  EXPECT_EQ(link.Exchange().RunBasicMacro(macro, true), kDone);
  EXPECT_EQ(ReadText(answer).trimmed(), "gotowe");
  EXPECT_DOUBLE_EQ(link.GetCadVersion(), 7.010503);
  EXPECT_EQ(link.Exchange().GetActiveDrawingName(), QFileInfo(kSample).absoluteFilePath());

  // A key-in of 256 characters or more: its tail (which runs a macro) through a file.
  const QString plain = QString::fromStdString(velmora::test::MakeScratchFolder("plain").string());
  const QString tailAnswer = plain + "/tail.txt";
  const QString tailMacro = plain + "/tail.bas";
  QFile macroFile(tailMacro);
  ASSERT_TRUE(macroFile.open(QIODevice::WriteOnly));
  macroFile.write(("Sub main\nOpen " + BasicString(tailAnswer) + " For Output As #1\nPrint #1,\"ok\"\n"
                   "Close #1\nEnd Sub\n").toUtf8());
  macroFile.close();
  // Each ";null" adds 5 characters, so 60 of them take the key-in from 4 to 304 characters, past
  // the 256 limit, before the MACRO part is appended.
  QString keyin = QStringLiteral("null");
  while (keyin.size() < 300) keyin += QStringLiteral(";null");
  keyin += ";MACRO " + tailMacro;
  EXPECT_EQ(link.Exchange().SendCadCommand(keyin, true), kDone);
  EXPECT_EQ(ReadText(tailAnswer).trimmed(), "ok");

  // A macro that stops before its tail: the wait ends, nothing hangs.
  const QStringList broken{"Sub main", "NoSuchStatement 1", "", "", "", "", "", "End Sub"};
  // The macro fails at its second line; the wait still ends with kFailed, and zmustnc.bab is left
  // in the exchange folder.
  EXPECT_EQ(link.Exchange().RunBasicMacro(broken, true), kFailed);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(ExchangeFolder()) + "zmustnc.bab"));
}

// Waits up to 10 s for `done`.
template <typename Check>
bool Eventually(Check done) {
  // Polls every 50 ms, and checks once more after the deadline, so a condition that turns true at
  // the very end still counts.
  QDeadlineTimer deadline(10000);
  while (!deadline.hasExpired()) {
    if (done()) return true;
    QThread::msleep(50);
  }
  return done();
}

TEST_F(CadExchangeEndToEnd, TheCancelWindowRaisesItsFlagAndGoesWithTheRun) {
  // Created on first use and never deleted, so the X connection stays open to the end of the
  // process.
  static X11Desktop* desktop = new X11Desktop;  // one X connection for the run
  if (!desktop->Unavailable().isEmpty()) GTEST_SKIP() << desktop->Unavailable().toStdString();
  const QString folder = QString::fromStdString(ExchangeFolder());
  // The status file is written before the window starts and removed at the end; its removal is
  // what makes the window go away, while the flag file appears only when the button is pressed.
  const QString status = folder + "KadrixTrans_op.tmp";
  const QString flag = folder + "KadrixTrans_br.tmp";
  QFile statusFile(status);
  ASSERT_TRUE(statusFile.open(QIODevice::WriteOnly));
  statusFile.write(".\n");
  statusFile.close();
  CadLink& link = Link(12, true);
  const QString caption = QStringLiteral("Trwa transformacja plików CAD");
  ASSERT_TRUE(link.Exchange().StartCancelWindow(caption, "Przerwij", "KadrixTrans_op.tmp",
                                                "KadrixTrans_br.tmp", false));
  std::optional<DesktopWindow> window;
  // The lambda stores the window it found, so its id can be used after the wait.
  ASSERT_TRUE(Eventually([&] { return (window = FindWindowByTitle(*desktop, caption, true)).has_value(); }));
  EXPECT_FALSE(QFile::exists(flag));
  desktop->Activate(window->id);
  // The pause gives the activation time to take effect before the key press is sent.
  QThread::msleep(200);
  desktop->TypeText(window->id, QStringLiteral(" "));  // the button has the focus
  EXPECT_TRUE(Eventually([&] { return QFile::exists(flag); }));
  QFile::remove(status);
  EXPECT_TRUE(Eventually([&] { return !FindWindowByTitle(*desktop, caption, true).has_value(); }));
}

TEST_F(CadExchangeEndToEnd, AClosedProgramFailsAtOnce) {
  auto sim = std::make_unique<Simulator>("12");
  ASSERT_TRUE(sim->Serves(SocketKind::Dde, "AutoCAD.R24.DDE"));
  // The simulator is killed after its DDE service was seen, so the link finds no program and both
  // calls must fail at once.
  sim->Kill();
  CadLink& link = Link(12, false);
  EXPECT_EQ(link.Exchange().RunLisp("(princ)\r"), kFailed);
  EXPECT_EQ(link.Exchange().SendCadCommand("_REGEN\r", false), kFailed);
}

}  // namespace
}  // namespace velmora::cadlink
