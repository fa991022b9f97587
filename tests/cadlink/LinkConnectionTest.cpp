/*
 * Tests the link between a LinkConnection client and a ServerThread that serves a FakeProgram over
 * a local socket. SetUp gives each test a fresh runtime folder and a socket path, and the socket
 * folder must exist before Serve or Client is used. Tests check values, reference lifetimes, error
 * codes, reply order, timeouts, malformed lines, stale socket files and folder permissions. Raw
 * goes around the client class to write protocol lines directly and count the reply lines. The
 * shared FakeProgram records the commands and executes it received, so tests can check them after
 * the server is gone.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <cstring>

#include "LinkTestSupport.h"
#include "cadlink/LinkConnection.h"
#include "cadlink/ServerThread.h"

namespace velmora::cadlink {
namespace {

using test::FakeProgram;

// Each test gets a new fixture, so the client, the program and the socket path are never shared
// between tests.
class LinkConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh runtime folder means no socket file is left over from an earlier test, and
    // EnsureSocketFolder reports success as an empty string.
    test::UseFreshRuntimeFolder();
    ASSERT_EQ(EnsureSocketFolder(), "");
    path_ = SocketPath(SocketKind::Ole, "Fake.Application");
  }
  // Returned as a unique_ptr so a test can reset it to stop the server at a chosen point, then
  // check what the program recorded and that the socket file is gone.
  std::unique_ptr<ServerThread> Serve() {
    auto server = std::make_unique<ServerThread>(program_, path_, "Fake.Application");
    EXPECT_EQ(server->State(), LinkServer::StartState::Listening) << server->Error().toStdString();
    return server;
  }
  LinkConnection& Client() {
    // A failed open is only an EXPECT, so the test goes on and later calls report their own
    // errors.
    const LinkResult opened = client_.Open(path_, "velmora test");
    EXPECT_TRUE(opened.ok()) << opened.message.toStdString();
    return client_;
  }
  // A raw exchange of lines, for what the client class never sends.
  QByteArray Raw(const QByteArray& lines, int replies) {
    QLocalSocket socket;
    socket.connectToServer(path_);
    EXPECT_TRUE(socket.waitForConnected(2000));
    socket.write(lines);
    socket.flush();
    QByteArray got;
    while (got.count('\n') < replies && socket.waitForReadyRead(2000)) got += socket.readAll();
    return got;
  }

  // Shared with every server the fixture starts, so the test can read what the program recorded.
  std::shared_ptr<FakeProgram> program_ = std::make_shared<FakeProgram>();
  QString path_;
  LinkConnection client_;
};

TEST_F(LinkConnectionTest, HelloThenPropertiesMethodsAndReferences) {
  auto server = Serve();
  LinkConnection& link = Client();
  EXPECT_EQ(link.Peer().protocol, 1);
  EXPECT_EQ(link.Peer().name, "Fake.Application");
  EXPECT_EQ(link.Peer().pid, QCoreApplication::applicationPid());

  const ObjectRef app = ObjectRef::Application();
  EXPECT_EQ(link.Get(app, "caption").value, Variant("Fake CAD"));  // any letter case
  EXPECT_TRUE(link.Set(app, "Caption", "Zażółć \"x\"").ok());
  EXPECT_EQ(link.Get(app, "CAPTION").value, Variant("Zażółć \"x\""));
  EXPECT_EQ(link.Get(app, "Item", {4}).value, Variant(40));
  // A double with many digits, a point, a null and a bool must come back equal, so no value is
  // rounded or retyped on the way.
  const VariantList echoed{7500100.123456789, PointVariant(1, 2, 3), Variant(), true};
  EXPECT_EQ(link.Call(app, "Echo", echoed).value, Variant(echoed));

  // A reference keeps its id, works in calls and as an argument, and is gone
  // once released.
  const LinkResult doc = link.Get(app, "ActiveDocument");
  ASSERT_TRUE(doc.value.IsObject());
  // Asking twice for the same object gives an equal reference.
  EXPECT_EQ(link.Get(app, "ActiveDocument").value, doc.value);
  EXPECT_EQ(link.Get(doc.value.ToObject(), "Name").value, Variant("plan.dwg"));
  EXPECT_TRUE(link.Call(doc.value.ToObject(), "SendCommand", {"(ZM_GET_POINT2)\n"}).ok());
  EXPECT_EQ(link.Call(app, "NameOf", {doc.value}).value, Variant("plan.dwg"));
  EXPECT_TRUE(link.Release(doc.value.ToObject()).ok());
  // Once released, the id is refused both as the target and as an argument.
  EXPECT_EQ(link.Get(doc.value.ToObject(), "Name").error, LinkError::BadRef);
  EXPECT_EQ(link.Call(app, "NameOf", {doc.value}).error, LinkError::BadRef);

  // The server is destroyed before the recorded commands are read and before the socket file is
  // checked.
  server.reset();
  EXPECT_EQ(program_->application->document->commands,
            std::vector<QString>{"(ZM_GET_POINT2)\n"});
  EXPECT_FALSE(QFile::exists(path_));  // the server took its socket file with it
}

TEST_F(LinkConnectionTest, ErrorsArriveWithTheirCodesAndKeepTheConnection) {
  auto server = Serve();
  LinkConnection& link = Client();
  const ObjectRef app = ObjectRef::Application();
  // All seven requests go over one connection, in this order; a null message means only the code
  // is checked.
  const struct {
    LinkResult result;
    LinkError code;
    const char* message;
  } cases[] = {
      {link.Get(app, "Busy"), LinkError::Busy, "The program is busy."},
      {link.Get(app, "Nothing"), LinkError::NoMember, nullptr},
      {link.Set(app, "Nothing", 1), LinkError::NoMember, nullptr},
      {link.Get(app, "Item", {"x"}), LinkError::BadArgs, nullptr},
      {link.Call(app, "Fail"), LinkError::Failed, "Nie można."},
      {link.Call(app, "Throw"), LinkError::Failed, "thrown"},
      {link.Get(ObjectRef{"o99", nullptr, 0}, "Name"), LinkError::BadRef, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.error, c.code) << c.result.message.toStdString();
    if (c.message) {
      EXPECT_EQ(c.result.message, QString::fromUtf8(c.message));
    }
  }
  // None of the errors above closed the connection.
  EXPECT_TRUE(link.IsOpen());
  EXPECT_EQ(link.Get(app, "Caption").value, Variant("Fake CAD"));
}

TEST_F(LinkConnectionTest, ExecuteWaitsForALateReplyAndALateReplyIsNotTakenForTheNext) {
  auto server = Serve();
  LinkConnection& link = Client();
  EXPECT_EQ(link.Execute("Later", "[_ZOOM _C 7500100,5600200 50]", true).value,
            Variant("done later"));

  // With a reply wait of 20, the delayed reply to Later does not arrive in time.
  link.SetTimeouts({2000, 20});
  EXPECT_EQ(link.Execute("Later", "second", true).error, LinkError::TimedOut);
  link.SetTimeouts({2000, 5000});
  // This reply must be the caption and not the late reply to the timed-out execute, so that reply
  // is dropped when it arrives.
  EXPECT_EQ(link.Get(ObjectRef::Application(), "Caption").value, Variant("Fake CAD"));
  server.reset();
  // Both texts reached the program, including the one whose wait timed out.
  EXPECT_EQ(program_->executed,
            (std::vector<QString>{"Later:[_ZOOM _C 7500100,5600200 50]", "Later:second"}));
}

TEST_F(LinkConnectionTest, RepliesComeInRequestOrderBehindAPendingExecute) {
  auto server = Serve();
  // The get with id 3 is quick but is sent behind an execute that waits, so its reply must come
  // third.
  const QByteArray got = Raw(
      "{\"id\":1,\"op\":\"hello\",\"protocol\":1,\"client\":\"raw\"}\n"
      "{\"id\":2,\"op\":\"execute\",\"topic\":\"Later\",\"text\":\"t\",\"wait\":true}\n"
      "{\"id\":3,\"op\":\"get\",\"obj\":\"app\",\"name\":\"Caption\"}\n",
      3);
  const QList<QByteArray> lines = got.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 3) << got.constData();
  EXPECT_TRUE(lines[1].startsWith("{\"id\":2,")) << lines[1].constData();
  EXPECT_TRUE(lines[2].contains("\"Fake CAD\"")) << lines[2].constData();
}

TEST_F(LinkConnectionTest, MalformedRequestsAreRefusedAndALineThatIsNotJsonEndsTheConnection) {
  auto server = Serve();
  // The replies refuse, in order: a get before hello, an unknown op, a set with no value, call
  // args that are an object rather than an array, a line with no id, and the line that is not
  // JSON. The connection then ends, so id 7 gets no reply and seven lines are expected.
  const QByteArray got = Raw(
      "{\"id\":1,\"op\":\"get\",\"obj\":\"app\",\"name\":\"Caption\"}\n"  // before hello
      "{\"id\":2,\"op\":\"hello\",\"protocol\":1,\"client\":\"raw\"}\n"
      "{\"id\":3,\"op\":\"jump\",\"obj\":\"app\"}\n"
      "{\"id\":4,\"op\":\"set\",\"obj\":\"app\",\"name\":\"Caption\"}\n"
      "{\"id\":5,\"op\":\"call\",\"obj\":\"app\",\"name\":\"Echo\",\"args\":{\"x\":1}}\n"
      "{\"op\":\"get\",\"obj\":\"app\",\"name\":\"Caption\"}\n"
      "not json\n"
      "{\"id\":7,\"op\":\"get\",\"obj\":\"app\",\"name\":\"Caption\"}\n",
      7);
  const QList<QByteArray> lines = got.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 7) << got.constData();
  for (int i : {0, 2, 3, 4, 5, 6})
    EXPECT_TRUE(lines[i].contains("\"code\":\"protocol\"")) << lines[i].constData();
  EXPECT_TRUE(lines[1].contains("\"ok\":true"));
  // A request without an id is answered with no id or a null one.
  EXPECT_TRUE(lines[5].startsWith("{\"error\"") || lines[5].contains("\"id\":null"));
}

TEST_F(LinkConnectionTest, AProgramWithoutApplicationOrDdeServiceRefusesBoth) {
  // A plain ServedProgram has no application object and no DDE topic, so get fails with BadRef and
  // execute with Protocol.
  ServerThread server(std::make_shared<ServedProgram>(), path_, "Plain");
  LinkConnection& link = Client();
  EXPECT_EQ(link.Get(ObjectRef::Application(), "Caption").error, LinkError::BadRef);
  EXPECT_EQ(link.Execute("System", "x", true).error, LinkError::Protocol);
}

TEST_F(LinkConnectionTest, NoServerOrAStaleSocketIsUnreachable) {
  EXPECT_EQ(client_.Open(path_, "t").error, LinkError::Unreachable);  // no file
  // A socket file whose program ended.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, QFile::encodeName(path_).constData(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  EXPECT_EQ(client_.Open(path_, "t").error, LinkError::Unreachable);
  EXPECT_FALSE(client_.IsOpen());
  // Requests on a connection that failed to open return Closed.
  EXPECT_EQ(client_.Get(ObjectRef::Application(), "Caption").error, LinkError::Closed);

  // A server replaces the stale file; a second server leaves the live one alone.
  auto first = Serve();
  ServerThread second(program_, path_, "Fake.Application");
  EXPECT_EQ(second.State(), LinkServer::StartState::Taken);
  EXPECT_TRUE(Client().IsOpen());
}

TEST_F(LinkConnectionTest, AServerThatGoesAwayFailsThePendingRequest) {
  auto server = Serve();
  LinkConnection& link = Client();
  link.SetTimeouts({2000, 5000});
  // The server is stopped through Run while the client is open, so the next request fails with
  // Closed and the client marks itself closed.
  server->Run([](LinkServer& s) { s.Stop(); });
  const LinkResult result = link.Get(ObjectRef::Application(), "Caption");
  EXPECT_EQ(result.error, LinkError::Closed);
  EXPECT_FALSE(link.IsOpen());
}

TEST_F(LinkConnectionTest, AFolderOpenToOthersIsRefusedByBothSides) {
  ::chmod(QFile::encodeName(SocketFolderPath()).constData(), 0755);
  LinkServer server(*program_, "t");
  EXPECT_EQ(server.Start(SocketKind::Ole, "Fake.Application"), LinkServer::StartState::Failed);
  ::chmod(QFile::encodeName(SocketFolderPath()).constData(), 0700);
  auto live = Serve();
  ::chmod(QFile::encodeName(SocketFolderPath()).constData(), 0755);
  EXPECT_EQ(client_.Open(path_, "t").error, LinkError::Unreachable);
  ::chmod(QFile::encodeName(SocketFolderPath()).constData(), 0700);
}

}  // namespace
}  // namespace velmora::cadlink
