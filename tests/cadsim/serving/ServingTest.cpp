// The real velmora-cadsim (offscreen) reached through the CAD link's client:
// its AutoCAD objects, its DDE service and the misbehaviours it plays on request.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <filesystem>

#include "cadlink/LinkConnection.h"
#include "cadlink/SocketFolder.h"
#include "support/TestFolders.h"

namespace {

using velmora::cadlink::LinkConnection;
using velmora::cadlink::LinkError;
using velmora::cadlink::LinkResult;
using velmora::cadlink::ObjectRef;
using velmora::cadlink::SocketKind;
using velmora::cadlink::Variant;
using velmora::cadlink::VariantList;

// The drawing passed with --drawing. The model-space count and first-line handle and coordinates
// expected below come from this file.
const QString kSample = QStringLiteral(VELMORA_TEST_DATA "/cadsim/sample.dxf");
// Names both the OLE socket the client looks for and the peer name the simulator reports.
const QString kProgId = QStringLiteral("AutoCAD.Application");

// Each test starts at most one simulator in process, inside its own runtime folder, so sockets
// from different tests never meet.
class Simulator : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runtime folder is restricted to its owner and exported before Start, which copies the
    // current system environment, so the child process sees the same folder.
    runtime = velmora::test::MakeScratchFolder("runtime");
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
  }
  void TearDown() override {
    // Tests that end with the simulator still running have it killed here, with a bounded wait for
    // it to exit.
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  // An ASSERT failing in here returns only from Start, so callers go on. The offscreen platform
  // lets the simulator's GUI run without a display.
  void Start(const QStringList& extra, const QString& platform = QStringLiteral("12")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELMORA_CADSIM), QStringList{QStringLiteral("--platform"), platform} + extra);
    ASSERT_TRUE(process.waitForStarted(5000));
  }
  // Polls every 20 ms for the socket file. It gives up early once the process has exited, so a
  // crashing simulator fails fast rather than using up the whole timeout.
  bool WaitForSocket(int ms = 10000, const QString& progId = kProgId) {
    const QString path = velmora::cadlink::SocketPath(SocketKind::Ole, progId);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      if (QFile::exists(path)) return true;
      if (process.state() == QProcess::NotRunning) return false;
      QThread::msleep(20);
    }
    return false;
  }
  // Records a non-fatal failure with the link's message when the call failed, but still returns
  // whatever object the value holds.
  ObjectRef Ref(const LinkResult& r) {
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    return r.value.ToObject();
  }

  std::filesystem::path runtime;
  QProcess process;
};

TEST_F(Simulator, ServesTheAutoCadObjectsTheLinkCalls) {
  Start({QStringLiteral("--drawing"), kSample});
  ASSERT_TRUE(WaitForSocket());
  LinkConnection link;
  // Link errors are reported as EXPECT failures in Ref; here an open that fails stops the test,
  // since every later call needs the link.
  ASSERT_TRUE(link.Open(SocketKind::Ole, kProgId, QStringLiteral("test")).ok());
  EXPECT_EQ(link.Peer().name, kProgId);
  EXPECT_EQ(link.Peer().pid, process.processId());
  // only the user may connect to the socket
  const auto perms = std::filesystem::status(
      velmora::cadlink::SocketPath(SocketKind::Ole, kProgId).toStdString()).permissions();
  // Neither group nor other permission bits may be set on the socket.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);

  const ObjectRef app = ObjectRef::Application();
  EXPECT_EQ(link.Get(app, QStringLiteral("name")).value.ToString(), QStringLiteral("AutoCAD"));
  const ObjectRef doc = Ref(link.Get(app, QStringLiteral("ActiveDocument")));
  EXPECT_EQ(link.Get(doc, QStringLiteral("FullName")).value.ToString(), QFileInfo(kSample).absoluteFilePath());
  const ObjectRef space = Ref(link.Get(doc, QStringLiteral("ModelSpace")));
  EXPECT_EQ(link.Get(space, QStringLiteral("Count")).value.ToInteger(), 8);
  const ObjectRef line = Ref(link.Call(space, QStringLiteral("Item"), {0}));
  EXPECT_EQ(link.Get(line, QStringLiteral("ObjectName")).value.ToString(), QStringLiteral("AcDbLine"));
  EXPECT_EQ(link.Get(line, QStringLiteral("Handle")).value.ToString(), QStringLiteral("100"));

  // grid coordinates travel without loss
  ASSERT_TRUE(link.Call(line, QStringLiteral("Move"),
                        {velmora::cadlink::PointVariant(0, 0, 0), velmora::cadlink::PointVariant(0.0004, -0.0007, 0)}).ok());
  const VariantList coords = link.Get(line, QStringLiteral("Coordinates")).value.ToList();
  ASSERT_EQ(coords.size(), 6);
  // Exact equality on doubles: a value such as 5600100.125 + 0.0004 must come back bit for bit, so
  // any rounding on the way through the link fails these checks.
  EXPECT_EQ(coords[0].ToDouble(), 5600100.125 + 0.0004);
  EXPECT_EQ(coords[1].ToDouble(), 7500100.250 - 0.0007);
  const VariantList box = link.Call(line, QStringLiteral("GetBoundingBox")).value.ToList();
  ASSERT_EQ(box.size(), 2);
  EXPECT_EQ(box[1].ToList().value(0).ToDouble(), 5600200.5 + 0.0004);

  // A Lisp error comes back as Failed, an unknown member as NoMember, and a wrong argument to Move
  // as BadArgs.
  EXPECT_EQ(link.Call(doc, QStringLiteral("EvaluateLispExpression"), {QStringLiteral("(+ 1 2)")}).value.ToInteger(), 3);
  const LinkResult bad = link.Call(doc, QStringLiteral("EvaluateLispExpression"), {QStringLiteral("(car 1)")});
  EXPECT_EQ(bad.error, LinkError::Failed);
  EXPECT_EQ(link.Get(doc, QStringLiteral("NoSuchThing")).error, LinkError::NoMember);
  EXPECT_EQ(link.Call(line, QStringLiteral("Move"), {1}).error, LinkError::BadArgs);
  // Set as CMDECHO and read as cmdecho, so variable names are matched without regard to case.
  ASSERT_TRUE(link.Call(doc, QStringLiteral("SetVariable"), {QStringLiteral("CMDECHO"), 0}).ok());
  EXPECT_EQ(link.Call(doc, QStringLiteral("GetVariable"), {QStringLiteral("cmdecho")}).value.ToInteger(), 0);

  // SendCommand types into the command line; the DDE service runs the same texts
  ASSERT_TRUE(link.Call(doc, QStringLiteral("SendCommand"), {QStringLiteral("(command)\r(setq a 5)\r")}).ok());
  // The DDE service shares the interpreter with the OLE document: a=5 set through SendCommand,
  // doubled through the SYSTEM topic, reads back as 10.
  LinkConnection dde;
  ASSERT_TRUE(dde.Open(SocketKind::Dde, QStringLiteral("AutoCAD.R24.DDE"), QStringLiteral("test")).ok());
  ASSERT_TRUE(dde.Execute(QStringLiteral("SYSTEM"), QStringLiteral("(setq a (* a 2))\r"), true).ok());
  EXPECT_EQ(link.Call(doc, QStringLiteral("EvaluateLispExpression"), {QStringLiteral("a")}).value.ToInteger(), 10);

  // saved and read back with the moved line
  const QString saved = QString::fromStdString((velmora::test::MakeScratchFolder("saved") / "out.dxf").string());
  // Close with false, then reopening from Documents, makes the drawing read back from the saved
  // file and not from memory.
  ASSERT_TRUE(link.Call(doc, QStringLiteral("SaveAs"), {saved}).ok());
  ASSERT_TRUE(link.Call(doc, QStringLiteral("Close"), {false}).ok());
  const ObjectRef docs = Ref(link.Get(app, QStringLiteral("Documents")));
  ASSERT_TRUE(link.Call(docs, QStringLiteral("Open"), {saved}).ok());
  const ObjectRef reread = Ref(link.Call(Ref(link.Get(Ref(link.Get(app, QStringLiteral("ActiveDocument"))), QStringLiteral("ModelSpace"))), QStringLiteral("Item"), {0}));
  // 5600100.125 + 0.0004 = 5600100.1254. The file round trip is checked within 1e-9 rather than
  // exactly, because DXF stores coordinates as text.
  EXPECT_NEAR(link.Get(reread, QStringLiteral("Coordinates")).value.ToList().value(0).ToDouble(), 5600100.1254, 1e-9);
}

TEST_F(Simulator, KeepsSeveralDrawingsOpenAndSwitchesTheActiveOne) {
  const auto folder = velmora::test::MakeScratchFolder("several");
  const QString second = QString::fromStdString((folder / "second.dxf").string());
  ASSERT_TRUE(QFile::copy(kSample, second));
  Start({QStringLiteral("--drawing"), kSample});
  ASSERT_TRUE(WaitForSocket());
  LinkConnection link;
  ASSERT_TRUE(link.Open(SocketKind::Ole, kProgId, QStringLiteral("test")).ok());
  const ObjectRef app = ObjectRef::Application();
  const ObjectRef docs = Ref(link.Get(app, QStringLiteral("Documents")));
  const auto activeName = [&] {
    return link.Get(Ref(link.Get(app, QStringLiteral("ActiveDocument"))), QStringLiteral("Name")).value.ToString();
  };

  // Taken before the second drawing opens, so first refers to sample.dxf whatever becomes active
  // later.
  const ObjectRef first = Ref(link.Call(docs, QStringLiteral("Item"), {0}));
  const ObjectRef opened = Ref(link.Call(docs, QStringLiteral("Open"), {second}));
  EXPECT_EQ(link.Get(docs, QStringLiteral("Count")).value.ToInteger(), 2);
  EXPECT_EQ(activeName(), QStringLiteral("second.dxf"));
  // a drawing that cannot be read adds no document; opening one twice activates it
  EXPECT_EQ(link.Call(docs, QStringLiteral("Open"), {QString::fromStdString((folder / "none.dxf").string())}).error,
            LinkError::Failed);
  EXPECT_TRUE(link.Call(docs, QStringLiteral("Open"), {kSample}).ok());
  EXPECT_EQ(link.Get(docs, QStringLiteral("Count")).value.ToInteger(), 2);
  EXPECT_EQ(activeName(), QStringLiteral("sample.dxf"));

  // an inactive document tells its name but its contents need Activate
  EXPECT_EQ(link.Get(opened, QStringLiteral("Name")).value.ToString(), QStringLiteral("second.dxf"));
  // While sample.dxf is active, second.dxf answers Name but refuses ModelSpace until Activate.
  EXPECT_EQ(link.Get(opened, QStringLiteral("ModelSpace")).error, LinkError::Failed);
  ASSERT_TRUE(link.Call(opened, QStringLiteral("Activate")).ok());
  EXPECT_EQ(activeName(), QStringLiteral("second.dxf"));
  const ObjectRef line = Ref(link.Call(Ref(link.Get(opened, QStringLiteral("ModelSpace"))), QStringLiteral("Item"), {0}));
  ASSERT_TRUE(link.Call(line, QStringLiteral("Delete")).ok());
  EXPECT_FALSE(link.Get(opened, QStringLiteral("Saved")).value.ToBool());
  // Deleting a line marks only its own drawing as unsaved.
  EXPECT_TRUE(link.Get(first, QStringLiteral("Saved")).value.ToBool());  // the change stayed in its drawing

  // closing the active drawing activates another; a closed one answers with an error
  ASSERT_TRUE(link.Call(opened, QStringLiteral("Close"), {false}).ok());
  // Closing the active drawing leaves the other one active, and the closed document's reference
  // then answers Failed.
  EXPECT_EQ(link.Get(docs, QStringLiteral("Count")).value.ToInteger(), 1);
  EXPECT_EQ(activeName(), QStringLiteral("sample.dxf"));
  EXPECT_EQ(link.Get(opened, QStringLiteral("Name")).error, LinkError::Failed);
}

TEST_F(Simulator, UtilityPicksAnswerFromTheScript) {
  // Each GetPoint uses the next script line: "point x y z" answers with that point, and "cancel"
  // makes the call fail.
  const auto script = velmora::test::WriteFile(velmora::test::MakeScratchFolder("script") / "answers.txt",
                                               "point 5600001.5 7500002.25 3\ncancel\n");
  Start({QStringLiteral("--drawing"), kSample, QStringLiteral("--script"), QString::fromStdString(script.string())});
  ASSERT_TRUE(WaitForSocket());
  LinkConnection link;
  ASSERT_TRUE(link.Open(SocketKind::Ole, kProgId, QStringLiteral("test")).ok());
  const ObjectRef doc = Ref(link.Get(ObjectRef::Application(), QStringLiteral("ActiveDocument")));
  const ObjectRef utility = Ref(link.Get(doc, QStringLiteral("Utility")));
  const VariantList p = link.Call(utility, QStringLiteral("GetPoint")).value.ToList();
  ASSERT_EQ(p.size(), 3);
  EXPECT_EQ(p[0].ToDouble(), 5600001.5);
  EXPECT_EQ(p[1].ToDouble(), 7500002.25);
  EXPECT_EQ(link.Call(utility, QStringLiteral("GetPoint")).error, LinkError::Failed);  // Escape
}

TEST_F(Simulator, MicroStationHasADesignFileOnlyWithADrawing) {
  const QString progId = QStringLiteral("MicroStationDGN.Application");
  // Runs twice, without and then with a drawing, using platform "2" and the MicroStation prog id;
  // each round ends by killing the simulator.
  for (const bool withDrawing : {false, true}) {
    Start(withDrawing ? QStringList{QStringLiteral("--drawing"), kSample} : QStringList{}, QStringLiteral("2"));
    ASSERT_TRUE(WaitForSocket(10000, progId));
    LinkConnection link;
    ASSERT_TRUE(link.Open(SocketKind::Ole, progId, QStringLiteral("test")).ok());
    EXPECT_EQ(link.Get(ObjectRef::Application(), QStringLiteral("HasActiveDesignFile")).value.ToBool(), withDrawing);
    // ActiveDesignFile is readable even when HasActiveDesignFile is false.
    EXPECT_TRUE(link.Get(ObjectRef::Application(), QStringLiteral("ActiveDesignFile")).ok());
    const ObjectRef queue = Ref(link.Get(ObjectRef::Application(), QStringLiteral("CadInputQueue")));
    EXPECT_TRUE(link.Call(queue, QStringLiteral("SendKeyIn"), {QStringLiteral("(setq k 1)")}).ok());
    // a BASIC macro run by the MACRO key-in answers through its file
    const auto folder = velmora::test::MakeScratchFolder("macro");
    const std::string answer = (folder / "version.tmp").string();
    // The macro writes MbeSession.msVersion to the answer file, which is the only way its result
    // reaches the test.
    const auto macro = velmora::test::WriteFile(
        folder / "zmustnc.bas", "Sub main\r\nOpen \"" + answer + "\" For Output As #1\r\n"
                                "Print #1,MbeSession.msVersion\r\nClose #1\r\nEnd Sub\r\n");
    EXPECT_TRUE(link.Call(queue, QStringLiteral("SendKeyIn"),
                          {QString::fromStdString("MACRO " + macro.string())}).ok());
    EXPECT_EQ(velmora::test::ReadFile(answer), "08.11.09.578\r\n");
    link.Close();
    process.kill();
    process.waitForFinished(5000);
    // The killed simulator leaves its socket file behind; without removing it, the next round's
    // WaitForSocket would find the stale file at once.
    QFile::remove(velmora::cadlink::SocketPath(SocketKind::Ole, progId));  // left by the kill
  }
}

TEST_F(Simulator, BusyAnswersBusyForTheGivenTimeThenServes) {
  // busy=1.5 answers Busy for 1.5 s while the hello still succeeds; fail=FullName makes that one
  // property fail.
  Start({QStringLiteral("--behave"), QStringLiteral("busy=1.5,fail=FullName")});
  ASSERT_TRUE(WaitForSocket());
  LinkConnection link;
  ASSERT_TRUE(link.Open(SocketKind::Ole, kProgId, QStringLiteral("test")).ok());  // hello is answered
  EXPECT_EQ(link.Get(ObjectRef::Application(), QStringLiteral("Name")).error, LinkError::Busy);
  // 1.7 s leaves a 0.2 s margin past the busy time.
  QThread::msleep(1700);
  EXPECT_TRUE(link.Get(ObjectRef::Application(), QStringLiteral("Name")).ok());
  // Asked in lower case and still failing, so the fail option matches member names without regard
  // to case.
  EXPECT_EQ(link.Get(ObjectRef::Application(), QStringLiteral("fullname")).error, LinkError::Failed);
}

TEST_F(Simulator, NoAnswerAcceptsButNeverReplies) {
  Start({QStringLiteral("--behave"), QStringLiteral("noanswer")});
  ASSERT_TRUE(WaitForSocket());
  LinkConnection link({1000, 800});
  const LinkResult r = link.Open(SocketKind::Ole, kProgId, QStringLiteral("test"));
  EXPECT_FALSE(r.ok());
  // A peer that accepts but never replies may show up as either error, so both are accepted.
  EXPECT_TRUE(r.error == LinkError::TimedOut || r.error == LinkError::Unreachable) << r.message.toStdString();
}

TEST_F(Simulator, CrashOnCreateDiesBeforeServingAndASecondInstanceStepsBack) {
  Start({QStringLiteral("--behave"), QStringLiteral("crash-on-create")});
  // The crashing instance must never create its socket within the 3 s given.
  EXPECT_FALSE(WaitForSocket(3000));
  ASSERT_TRUE(process.waitForFinished(5000));
  EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);

  // The same QProcess is reused once the first run has finished.
  Start({});
  ASSERT_TRUE(WaitForSocket());
  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  second.setProcessEnvironment(env);
  second.start(QStringLiteral(VELMORA_CADSIM), {QStringLiteral("--platform"), QStringLiteral("12")});
  ASSERT_TRUE(second.waitForFinished(10000));
  // A second instance with the same platform exits with code 3 while the first keeps serving, as
  // the open below checks.
  EXPECT_EQ(second.exitCode(), 3);
  LinkConnection link;
  EXPECT_TRUE(link.Open(SocketKind::Ole, kProgId, QStringLiteral("test")).ok());  // the first still serves
}

TEST_F(Simulator, RefusesBadCommandLines) {
  // An unknown platform, an unknown --behave value and a missing drawing each have to end the
  // process with exit code 2.
  for (const QStringList& args : {QStringList{QStringLiteral("--platform"), QStringLiteral("50")},
                                  QStringList{QStringLiteral("--platform"), QStringLiteral("12"), QStringLiteral("--behave"), QStringLiteral("sleepy")},
                                  QStringList{QStringLiteral("--platform"), QStringLiteral("12"), QStringLiteral("--drawing"), QStringLiteral("/no/such.dxf")}}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMORA_CADSIM), args);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 2) << args.join(u' ').toStdString();
  }
}

}  // namespace
