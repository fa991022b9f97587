// The CAD link against the real velmora-cadsim on a virtual X display: the
// link's own socket automation, DDE client and X11 desktop, as the program
// puts them together; only the dialogs are scripted.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <memory>
#include <thread>

#include "LinkTestSupport.h"
#include "cadlink/CadApplications.h"
#include "cadlink/CadLink.h"
#include "cadlink/CrashGuard.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketDdeClient.h"
#include "cadlink/SocketFolder.h"
#include "cadlink/X11Desktop.h"
#include "common/Registry.h"
#include "support/ScriptedDialogs.h"
#include "SimulatorProcess.h"
#include "support/TestFolders.h"

namespace velmora::cadlink {
namespace {

const QString kSample = QStringLiteral(VELMORA_TEST_DATA "/cadsim/sample.dxf");
const QString kAutoCad = QStringLiteral("AutoCAD.Application");
const QString kAutoCadDde = QStringLiteral("AutoCAD.R24.DDE");
// The deadline for a simulator window to appear and for a typed command to write its answer.
constexpr int kStartMs = 15000;

// One simulator process; killed at the end of the test.
class Simulator : public velmora::test::SimulatorProcess {
 public:
  // Extra arguments such as --behave busy=4 go after the drawing.
  explicit Simulator(const QString& code, const QStringList& extra = {})
      : SimulatorProcess(QStringList{QStringLiteral("--platform"), code, QStringLiteral("--drawing"), kSample} +
                         extra) {}
};

// Answers every request line with a line that is not JSON.
class GarbageServer : public QThread {
 public:
  // The server runs in its own thread with its own event loop; the destructor stops that loop with
  // quit() and waits for the thread to end.
  explicit GarbageServer(QString path) : path_(std::move(path)) {}
  ~GarbageServer() override {
    quit();
    wait();
  }
  // Returns only once run() has called listen(), so a client connecting after Begin finds the
  // socket.
  void Begin() {
    start();
    while (!listening_) QThread::msleep(10);
  }

 protected:
  void run() override {
    QLocalServer server;
    // UserAccessOption lets only the current user connect to the socket.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    server.listen(path_);
    // The server lives on the thread's stack, so its connections are handled in that thread's
    // event loop. Each full line read is answered with one line that no JSON parser accepts.
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
      while (QLocalSocket* socket = server.nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
          while (socket->canReadLine()) {
            socket->readLine();
            socket->write("}{ not json\n");
          }
        });
      }
    });
    listening_ = true;
    exec();
  }

 private:
  QString path_;
  std::atomic<bool> listening_{false};
};

// desktop_ is bound to shared_ when each test object is built, so SetUpTestSuite must have run
// first; gtest runs it before any test of the suite.
class CadLinkEndToEnd : public ::testing::Test {
 protected:
  // One connection for the whole run: an X server with no client left resets,
  // and refuses connections meanwhile.
  static void SetUpTestSuite() { shared_ = new X11Desktop; }
  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }
  // The runtime folder is replaced before the socket folder is made, so no socket from an earlier
  // test is left over.
  void SetUp() override {
    test::UseFreshRuntimeFolder();
    ASSERT_TRUE(EnsureSocketFolder().isEmpty());
    if (!desktop_.Unavailable().isEmpty()) GTEST_SKIP() << desktop_.Unavailable().toStdString();
  }
  // Called while automation_ is built, before the other members exist; it reads none of them.
  SocketAutomationOptions Options() {
    SocketAutomationOptions options;
    options.timeouts = {1000, 3000};
    options.busyLimitMs = 10000;
    options.createWaitMs = 3000;
    return options;
  }
  // The link is built on first use and kept until link_ is reset, so tests that reset it get a new
  // link with the same services.
  CadLink& Link() {
    if (!link_) {
      CadLinkServices services;
      services.automation = &automation_;
      services.makeDdeClient = [] { return std::make_unique<SocketDdeClient>(LinkTimeouts{1000, 3000}, 10000); };
      services.desktop = &desktop_;
      services.linkDialogs = &dialogs_;
      services.userDialogs = &questions_;
      services.applicationTitle = QStringLiteral("Velmora");
      link_ = std::make_unique<CadLink>(services);
    }
    return *link_;
  }
  // Polls the top-level windows every 20 ms until a visible one of the class shows up, and returns
  // nullopt after kStartMs.
  std::optional<DesktopWindow> WindowOfClass(const QString& className) {
    QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired()) {
      for (const DesktopWindow& w : desktop_.TopLevelWindows())
        if (w.className == className && w.visible) return w;
      QThread::msleep(20);
    }
    return std::nullopt;
  }
  static QString Scratch(const char* name) {
    return QString::fromStdString(velmora::test::MakeScratchFolder(name).string());
  }

  static inline X11Desktop* shared_ = nullptr;
  SocketAutomation automation_{Options()};
  X11Desktop& desktop_ = *shared_;
  test::ScriptedLinkDialogs dialogs_;
  ScriptedDialogs questions_{DialogAnswer::No};
  std::unique_ptr<CadLink> link_;
};

// ddeServiceIndex counts from 1 in AutoCadDdeServices(), so value(index - 1) is the service that
// answered. An index of 0 gives value(-1), an empty string, which is what every case without a DDE
// service expects.
TEST_F(CadLinkEndToEnd, DetectionFindsTheRunningSimulatorOfEachPlatform) {
  struct Case {
    QString code;
    QString socket;
    SocketKind kind;
    int expected;
    QString autoCadDdeService = {};  // the AutoCAD DDE service that answered
  };
  const std::vector<Case> cases{
      {"2", "MicroStationDGN.Application", SocketKind::Ole, 2},
      {"1", "Ustn", SocketKind::Dde, 1},
      {"21", "ICAD.Application", SocketKind::Ole, 21},
      {"12", "AutoCAD.Application", SocketKind::Ole, 12},
      // R14 answers the earlier AutoCAD probe on its DDE service, one of that list
      {"11", "AutoCAD.R14.DDE", SocketKind::Dde, 12, "AutoCAD.R14.DDE"},
      {"41", "DesignCAD.Application", SocketKind::Ole, 41},
      {"31", "TurboCAD.Application", SocketKind::Ole, 31},
      {"60", "CorelDRAW.Application", SocketKind::Ole, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.toStdString());
    // Each case starts from a fresh runtime folder, drops all automation connections, and builds a
    // new link with empty dialogs, so nothing detected before carries over.
    test::UseFreshRuntimeFolder();
    Simulator sim(c.code);
    ASSERT_TRUE(sim.Serves(c.kind, c.socket));
    automation_.DisconnectAll();
    link_.reset();
    dialogs_ = {};
    CadLink& link = Link();
    link.EnsureCadLink();
    EXPECT_EQ(link.platform, c.expected);
    EXPECT_EQ(AutoCadDdeServices().value(link.ddeServiceIndex - 1), c.autoCadDdeService);
    EXPECT_FALSE(link.connectionOpen);
    EXPECT_TRUE(dialogs_.runErrors.empty());
  }
}

TEST_F(CadLinkEndToEnd, DetectionTakesTheEarlierPlatformOfThePreferredOrder) {
  // Both simulators run at once, and detection must settle on platform 12 and read the drawing
  // name from it.
  Simulator designCad(QStringLiteral("41"));
  Simulator autoCad(QStringLiteral("12"));
  ASSERT_TRUE(designCad.Serves(SocketKind::Ole, QStringLiteral("DesignCAD.Application")));
  ASSERT_TRUE(autoCad.Serves(SocketKind::Ole, kAutoCad));
  CadLink& link = Link();
  link.EnsureCadLink();
  EXPECT_EQ(link.platform, 12);
  EXPECT_EQ(link.lastDrawingName, QFileInfo(kSample).absoluteFilePath());
}

TEST_F(CadLinkEndToEnd, ConnectionFallsBackFromOleToDdeAndBack) {
  Simulator sim(QStringLiteral("12"));
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, kAutoCad));
  ASSERT_TRUE(sim.Serves(SocketKind::Dde, kAutoCadDde));
  const QString ole = SocketPath(SocketKind::Ole, kAutoCad);
  const QString dde = SocketPath(SocketKind::Dde, kAutoCadDde);

  // No automation object: the other technology, once.
  ASSERT_TRUE(QFile::rename(ole, ole + ".off"));
  CadLink& link = Link();
  link.platform = 12;
  link.interactive = false;
  ASSERT_TRUE(link.InitCadLink());
  EXPECT_FALSE(link.settings.useAxAuto);
  ASSERT_NE(link.Dde(), nullptr);
  EXPECT_EQ(AutoCadDdeServices().value(link.ddeServiceIndex - 1), kAutoCadDde);
  const QString answer = Scratch("dde") + "/a.txt";
  EXPECT_TRUE(link.Dde()->Execute("(setq f (open \"" + answer + "\" \"w\")) (princ 7 f) (close f)\r", true));
  EXPECT_TRUE(QFile::exists(answer));
  link.CloseCadConnection();

  // Settings on DDE and no DDE service: back to OLE.
  ASSERT_TRUE(QFile::rename(ole + ".off", ole));
  ASSERT_TRUE(QFile::rename(dde, dde + ".off"));
  link_.reset();
  // The registry value "0" puts the link's settings on DDE; with the DDE socket hidden the link
  // must still go back to OLE. The value is cleared at the end so later tests read no setting.
  WriteRegistryString(RegistryRoot::CurrentUser, "SOFTWARE\\Zelmat\\Kadrix\\ACAD", "useaxauto", "0");
  CadLink& again = Link();
  again.platform = 12;
  again.interactive = false;
  EXPECT_TRUE(again.InitCadLink());
  EXPECT_TRUE(again.settings.useAxAuto);
  EXPECT_TRUE(again.doc.IsObject());
  again.CloseCadConnection();
  WriteRegistryString(RegistryRoot::CurrentUser, "SOFTWARE\\Zelmat\\Kadrix\\ACAD", "useaxauto", "");
}

TEST_F(CadLinkEndToEnd, BusySimulatorIsRetriedUntilItServes) {
  // The simulator is started with --behave busy=4; the probe below shows it answering Busy first,
  // and InitCadLink must keep retrying until it serves.
  Simulator sim(QStringLiteral("12"), {QStringLiteral("--behave"), QStringLiteral("busy=4")});
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, kAutoCad));
  LinkConnection probe;
  ASSERT_TRUE(probe.Open(SocketKind::Ole, kAutoCad, QStringLiteral("test")).ok());
  ASSERT_EQ(probe.Get(ObjectRef::Application(), QStringLiteral("Name")).error, LinkError::Busy);
  CadLink& link = Link();
  link.platform = 12;
  ASSERT_TRUE(link.InitCadLink());
  EXPECT_TRUE(link.settings.useAxAuto);
  EXPECT_EQ(link.lastDrawingName, QFileInfo(kSample).absoluteFilePath());
  EXPECT_TRUE(dialogs_.runErrors.empty());
}

TEST_F(CadLinkEndToEnd, CreationThatCrashedFailsAndTheGuardRecordsItsEnd) {
  // The program entry makes creating the object start a simulator that crashes while it is being
  // created.
  WriteRegistryString(RegistryRoot::CurrentUser, kProgramsKey, kAutoCad.toStdString(),
                      QStringLiteral("\"%1\" --platform 12 --behave crash-on-create")
                          .arg(QStringLiteral(VELMORA_CADSIM))
                          .toStdString());
  EXPECT_THROW(CreateGuarded(automation_, kAutoCad, false, questions_), AutomationError);
  EXPECT_EQ(CrashGuardValue(kAutoCad), "1");

  // A creation the program never came back from (it died inside) is asked about
  // once; No makes it fail at once from then on.
  WriteRegistryString(RegistryRoot::CurrentUser, kCrashGuardKey, kAutoCad.toStdString(), "0");
  // With the guard preset to "0" the link asks once, and the No answer leaves the guard at "2" and
  // the creation failing.
  EXPECT_THROW(CreateGuarded(automation_, kAutoCad, true, questions_), AutomationError);
  EXPECT_EQ(CrashGuardValue(kAutoCad), "2");
  EXPECT_EQ(questions_.Shown().size(), 1u);

  // A program that starts well is created and the guard says so.
  WriteRegistryString(RegistryRoot::CurrentUser, kCrashGuardKey, kAutoCad.toStdString(), "1");
  WriteRegistryString(RegistryRoot::CurrentUser, kProgramsKey, kAutoCad.toStdString(),
                      QStringLiteral("\"%1\" --platform 12").arg(QStringLiteral(VELMORA_CADSIM)).toStdString());
  const Variant app = CreateGuarded(automation_, kAutoCad, false, questions_);
  EXPECT_TRUE(app.IsObject());
  EXPECT_EQ(automation_.Get(app, QStringLiteral("Name")).ToString(), QStringLiteral("AutoCAD"));
  // Quit may end the connection before its answer arrives, so an error from it is ignored.
  try {
    automation_.Call(app, QStringLiteral("Quit"));
  } catch (const AutomationError&) {
  }
  // The program entry is cleared so later tests start no program through it.
  WriteRegistryString(RegistryRoot::CurrentUser, kProgramsKey, kAutoCad.toStdString(), "");
}

TEST_F(CadLinkEndToEnd, CadWindowComesToTheFront) {
  Simulator autoCad(QStringLiteral("12"));
  ASSERT_TRUE(autoCad.Serves(SocketKind::Ole, kAutoCad));
  const auto acad = WindowOfClass(QStringLiteral("AutoCAD"));
  ASSERT_TRUE(acad);
  Simulator turboCad(QStringLiteral("31"));
  ASSERT_TRUE(turboCad.Serves(SocketKind::Ole, QStringLiteral("TurboCAD.Application")));
  ASSERT_TRUE(WindowOfClass(QStringLiteral("TurboCAD")));
  // TurboCAD is put in front first, so the link has to raise AutoCAD itself.
  ASSERT_TRUE(desktop_.Activate(WindowOfClass(QStringLiteral("TurboCAD"))->id));
  ASSERT_EQ(desktop_.TopLevelWindows().front().className, QStringLiteral("TurboCAD"));

  CadLink& link = Link();
  link.platform = 12;
  ASSERT_TRUE(link.InitCadLink());
  link.CloseCadConnection();
  EXPECT_TRUE(link.ActivateCadWindow());
  // The first window of TopLevelWindows() is the one in front, as checked above for TurboCAD.
  EXPECT_EQ(desktop_.TopLevelWindows().front().id, acad->id);
}

TEST_F(CadLinkEndToEnd, TypedLispLineRunsAndWritesItsAnswer) {
  Simulator sim(QStringLiteral("12"));
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, kAutoCad));
  const auto window = WindowOfClass(QStringLiteral("AutoCAD"));
  ASSERT_TRUE(window);
  // The answer path has spaces and Polish letters and is typed as it is, through the X desktop.
  const QString answer = Scratch("typed") + QStringLiteral("/odp łąka 1.txt");
  ASSERT_TRUE(desktop_.TypeText(
      window->id, "(setq f (open \"" + answer + "\" \"w\")) (print (sslength (ssget \"_X\")) f) (close f)\r"));
  QDeadlineTimer deadline(kStartMs);
  while (!deadline.hasExpired() && QFileInfo(answer).size() == 0) QThread::msleep(20);
  QFile file(answer);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // LISP print writes a newline before the value and a space after it, so the count 8 of entities
  // in the sample reads as "\n8 ".
  EXPECT_EQ(file.readAll(), QByteArray("\n8 "));
}

TEST_F(CadLinkEndToEnd, SimulatorThatDiesInACallEndsTheCallWithTheLinksMessage) {
  Simulator sim(QStringLiteral("12"));
  ASSERT_TRUE(sim.Serves(SocketKind::Ole, kAutoCad));
  const Variant app = automation_.GetActiveObject(kAutoCad);
  const Variant utility = automation_.Get(automation_.Get(app, QStringLiteral("ActiveDocument")), QStringLiteral("Utility"));
  // The kill comes 300 ms after the thread starts, while the call below is still waiting for a
  // click.
  std::thread killer([pid = sim.Pid()] {
    QThread::msleep(300);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
  });
  try {
    automation_.Call(utility, QStringLiteral("GetPoint"));  // waits for a click that never comes
    ADD_FAILURE() << "a dead program answered";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.code(), LinkError::Closed) << e.what();
    EXPECT_STRNE(e.what(), "");
  }
  killer.join();
  // Objects obtained before the kill cannot be used after it.
  EXPECT_THROW(automation_.Get(app, QStringLiteral("Name")), AutomationError);  // its objects went with it

  // The link shows its run error and goes on.
  CadLink& link = Link();
  link.platform = 12;
  EXPECT_FALSE(link.InitCadLink());
  ASSERT_FALSE(dialogs_.runErrors.empty());
  EXPECT_TRUE(dialogs_.runErrors[0].contains(QStringLiteral("AutoCAD")));
}

// A server that answers with lines that are not JSON, and a simulator that never answers, must
// both end InitCadLink with a run error; the automation timeouts bound how long the silence lasts.
TEST_F(CadLinkEndToEnd, GarbageOrSilenceFromTheProgramIsARunErrorNotAHang) {
  for (const bool garbage : {true, false}) {
    SCOPED_TRACE(garbage ? "garbage" : "silence");
    test::UseFreshRuntimeFolder();
    ASSERT_TRUE(EnsureSocketFolder().isEmpty());
    std::unique_ptr<GarbageServer> server;
    std::unique_ptr<Simulator> sim;
    if (garbage) {
      // The garbage server listens at the very socket path the AutoCAD automation object would
      // use.
      server = std::make_unique<GarbageServer>(SocketPath(SocketKind::Ole, kAutoCad));
      server->Begin();
    } else {
      sim = std::make_unique<Simulator>(QStringLiteral("12"), QStringList{QStringLiteral("--behave"), QStringLiteral("noanswer")});
      ASSERT_TRUE(sim->Serves(SocketKind::Ole, kAutoCad));
    }
    // Connections and the link from the previous pass are dropped, so this pass connects to the
    // new socket.
    automation_.DisconnectAll();
    link_.reset();
    dialogs_ = {};
    CadLink& link = Link();
    link.platform = 12;
    EXPECT_FALSE(link.InitCadLink());
    EXPECT_FALSE(link.linkAlive);
    EXPECT_FALSE(dialogs_.runErrors.empty());
    EXPECT_EQ(link.LogLines().back(), QStringLiteral("Początkowe podłączanie CAD zakończono niepowodzeniem"));
  }
}

}  // namespace
}  // namespace velmora::cadlink
