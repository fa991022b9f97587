// The link server's reply lines byte for byte, one connection in turn: batches
// whose calls name earlier results and calls, references handed out, passed
// back and released, and each refusal with its text. Peers in other programs
// read these lines, so their bytes stay as they are whatever way the server
// reads requests and keeps results.
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QThread>

#include "LinkTestSupport.h"
#include "cadlink/LineFraming.h"
#include "cadlink/ServerThread.h"

namespace velmora::cadlink {
namespace {

// A null reply means the reply is not compared, as with hello, whose text holds the process id.
struct Exchange {
  const char* request;
  const char* reply;
};

// In order on one connection: reference numbers go on from line to line.
const Exchange kExchanges[] = {
    {R"({"id":1,"op":"hello","protocol":1,"client":"t"})", nullptr},  // its text holds the pid
    // A single call hands out o1; the same object keeps its id.
    {R"({"id":2,"op":"get","obj":"app","name":"ActiveDocument"})",
     R"({"id":2,"ok":true,"value":{"ref":"o1"}})"},
    {R"({"id":3,"op":"batch","calls":[{"op":"get","obj":"app","name":"ActiveDocument"},)"
     R"({"op":"get","obj":{"result":0},"name":"Name"},{"op":"get","obj":{"result":0},"name":"ModelSpace"},)"
     R"({"op":"call","obj":{"result":2},"name":"Nothing","after":1},{"op":"get","obj":"o1","name":"Utility","after":3},)"
     R"({"op":"get","obj":{"result":1},"name":"Name"},{"op":"get","obj":{"result":4},"name":"x"},)"
     R"({"op":"get","obj":{"result":6},"name":"x"}]})",
     R"({"id":3,"ok":true,"value":[{"ok":true,"value":{"ref":"o1"}},{"ok":true,"value":"plan.dwg"},)"
     R"({"ok":true,"value":{"ref":"o2"}},{"ok":false,"error":{"code":"no-member","message":"no method Nothing"}},)"
     R"({"ok":false,"error":{"code":"skipped","message":"call 3 failed"}},)"
     R"({"ok":false,"error":{"code":"bad-ref","message":"call 1 gave no object"}},)"
     R"({"ok":false,"error":{"code":"skipped","message":"call 4 failed"}},)"
     R"({"ok":false,"error":{"code":"skipped","message":"call 6 failed"}}]})"},
    // Values of every kind there and back; references inside arrays both ways.
    {R"({"id":4,"op":"batch","calls":[{"op":"call","obj":"app","name":"Echo",)"
     R"("args":[1.5,-0.0,"t\u00e9\"x",[1,[2,null]],true,{"ref":"o1"},[{"ref":"o2"}],12345678901234567]},)"
     R"({"op":"call","obj":"app","name":"NameOf","args":[{"ref":"o1"}]},)"
     R"({"op":"call","obj":"app","name":"NameOf","args":[{"ref":"o7"}]},)"
     R"({"op":"set","obj":"app","name":"Caption","value":"Nowy"},{"op":"get","obj":"app","name":"Caption"},)"
     R"({"op":"call","obj":"app","name":"Throw","args":[]},{"op":"get","obj":"app","name":"Busy"}]})",
     R"({"id":4,"ok":true,"value":[{"ok":true,"value":[1.5,0,"té\"x",[1,[2,null]],true,{"ref":"o1"},)"
     R"([{"ref":"o2"}],12345678901234567]},{"ok":true,"value":"plan.dwg"},)"
     R"({"ok":false,"error":{"code":"bad-ref","message":"an unknown reference"}},{"ok":true,"value":null},)"
     R"({"ok":true,"value":"Nowy"},{"ok":false,"error":{"code":"failed","message":"thrown"}},)"
     R"({"ok":false,"error":{"code":"busy","message":"The program is busy."}}]})"},
    // What a batch refuses, call by call.
    {R"({"id":5,"op":"batch","calls":[7,{"op":"jump","obj":"app"},{"op":"hello"},{"obj":"app","name":"x"},)"
     R"({"op":"get","obj":"app"},{"op":"set","obj":"app","name":"Caption"},{"op":"get","name":"Caption"},)"
     R"({"op":"get","obj":{"result":-1},"name":"x"},{"op":"get","obj":{"result":99},"name":"x"},)"
     R"({"op":"get","obj":{"result":1.5},"name":"x"},{"op":"get","obj":"app","name":"x","after":11},)"
     R"({"op":"get","obj":"app","name":"Caption","after":0},{"op":"call","obj":"app","name":"Echo","args":5},)"
     R"({"op":"call","obj":"app","name":"Echo","args":[{"x":1}]},{"op":"set","obj":"app","name":"Caption","value":{"ref":7}},)"
     R"({"op":"get","obj":7,"name":"Caption"},{"op":"g\u0065t","obj":"app","name":"Caption"},)"
     R"({"op":"get","obj":"o99","name":"Caption"},{"op":"get","obj":"o01","name":"Caption"},)"
     R"({"op":"get","obj":"app","name":7},{"op":"execute","topic":"t","text":"x"}]})",
     R"({"id":5,"ok":true,"value":[{"ok":false,"error":{"code":"protocol","message":"a call that is not an object"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"an op that cannot be batched: jump"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"an op that cannot be batched: hello"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"an op that cannot be batched: "}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"a get request with missing fields"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"a set request with missing fields"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"a request without obj"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"obj must name an earlier call's result"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"obj must name an earlier call's result"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"obj must name an earlier call's result"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"after must name an earlier call"}},)"
     R"({"ok":false,"error":{"code":"skipped","message":"call 0 failed"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"args must be an array of values"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"args must be an array of values"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"args must be an array of values"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"a request without obj"}},)"
     R"({"ok":true,"value":"Nowy"},)"
     R"({"ok":false,"error":{"code":"bad-ref","message":"an unknown reference"}},)"
     R"({"ok":false,"error":{"code":"bad-ref","message":"an unknown reference"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"a get request with missing fields"}},)"
     R"({"ok":false,"error":{"code":"protocol","message":"an op that cannot be batched: execute"}}]})"},
    // Releases in a batch: a released reference is gone at once, and ids are not given again.
    {R"({"id":6,"op":"batch","calls":[{"op":"release","obj":"o2"},{"op":"get","obj":"o2","name":"x"},)"
     R"({"op":"release","obj":"o2"},{"op":"release","obj":"app"},{"op":"release","obj":"zz"},)"
     R"({"op":"get","obj":"app","name":"ActiveDocument"},{"op":"get","obj":{"result":5},"name":"ModelSpace"},)"
     R"({"op":"release","obj":{"result":6}},{"op":"get","obj":{"result":6},"name":"x"},)"
     R"({"op":"release","obj":"o1","after":8},{"op":"get","obj":"app","name":"ActiveDocument"}]})",
     R"({"id":6,"ok":true,"value":[{"ok":true,"value":null},)"
     R"({"ok":false,"error":{"code":"bad-ref","message":"an unknown reference"}},)"
     R"({"ok":true,"value":null},{"ok":true,"value":null},{"ok":true,"value":null},)"
     R"({"ok":true,"value":{"ref":"o1"}},{"ok":true,"value":{"ref":"o3"}},{"ok":true,"value":null},)"
     R"({"ok":false,"error":{"code":"bad-ref","message":"an unknown reference"}},)"
     R"({"ok":false,"error":{"code":"skipped","message":"call 8 failed"}},)"
     R"({"ok":true,"value":{"ref":"o1"}}]})"},
    // Single requests and their refusals.
    {R"({"id":7,"op":"call","obj":"app","name":"Echo","args":[{"ref":"o1"},"\ud83d\ude00"]})",
     R"({"id":7,"ok":true,"value":[{"ref":"o1"},"😀"]})"},
    {R"({"id":8,"op":"get","obj":{"result":0},"name":"Caption"})",
     R"({"error":{"code":"protocol","message":"a request without obj"},"id":8,"ok":false})"},
    {R"({"id":9,"op":"jump","obj":"app","name":"x"})",
     R"({"error":{"code":"protocol","message":"an unknown op jump"},"id":9,"ok":false})"},
    {R"({"id":10,"obj":"app","name":"x"})",
     R"({"error":{"code":"protocol","message":"an unknown op "},"id":10,"ok":false})"},
    {R"({"id":11,"op":"release","obj":"o1"})", R"({"id":11,"ok":true,"value":null})"},
    {R"({"id":12,"op":"get","obj":"o1","name":"Name"})",
     R"({"error":{"code":"bad-ref","message":"an unknown reference"},"id":12,"ok":false})"},
    {R"({"id":13,"op":"batch","calls":{}})",
     R"({"error":{"code":"protocol","message":"a batch needs an array of calls"},"id":13,"ok":false})"},
    {R"({"id":14,"op":"batch"})",
     R"({"error":{"code":"protocol","message":"a batch needs an array of calls"},"id":14,"ok":false})"},
    {R"({"id":15,"op":"batch","calls":[]})", R"({"id":15,"ok":true,"value":[]})"},
    {R"({"id":16,"op":"execute","topic":"t"})",
     R"({"error":{"code":"protocol","message":"execute needs a topic and a text"},"id":16,"ok":false})"},
    {R"({"id":17,"op":"execute","topic":"t","text":"x"})", R"({"id":17,"ok":true,"value":null})"},
    {R"({"id":1.5,"op":"get","obj":"app","name":"Caption"})",
     R"({"error":{"code":"protocol","message":"a request without an integer id"},"id":null,"ok":false})"},
    // Keys twice: the last one counts.
    {R"({"id":18,"op":"call","obj":"o1","obj":"app","name":"Echo","args":[{"x":1}],"args":[2],"op":"call"})",
     R"({"id":18,"ok":true,"value":[2]})"},
    // A batch with a malformed call is refused whole, and nothing of it is served.
    {R"({"id":19,"op":"batch","calls":[{"op":"set","obj":"app","name":"Caption","value":"Nie"},{"op":]})",
     R"({"error":{"code":"protocol","message":"a line that is not a JSON object"},"id":null,"ok":false})"},
};

// The exchanges run in order on one connection: o1 and o2 are handed out at ids 2 and 3, releasing
// o2 at id 6 makes the next new object o3, the release of o1 at id 11 makes id 12 a bad reference,
// and the malformed batch at id 19 ends the connection.
TEST(LinkServerReplies, EachRequestLineGetsItsReplyByteForByte) {
  // A fresh runtime folder per test; an empty error text means the socket folder is ready.
  test::UseFreshRuntimeFolder();
  ASSERT_EQ(EnsureSocketFolder(), "");
  const QString path = SocketPath(SocketKind::Ole, "Replies.Application");
  auto program = std::make_shared<test::FakeProgram>();
  // The server runs on its own thread and must be listening before the client connects.
  ServerThread server(program, path, "Replies.Application");
  ASSERT_EQ(server.State(), LinkServer::StartState::Listening);

  QByteArray lines;
  // All requests go out in one write, so the server gets them back to back and must still answer
  // each one in order.
  for (const Exchange& exchange : kExchanges) lines += QByteArray(exchange.request) + '\n';
  QLocalSocket socket;
  socket.connectToServer(path);
  ASSERT_TRUE(socket.waitForConnected(2000));
  // The client reads nothing until every request has been sent.
  socket.write(lines);
  socket.flush();
  // Exactly one reply line is expected per request, the refused id 19 included.
  const auto expected = static_cast<qsizetype>(std::size(kExchanges));
  QByteArray got;
  while (got.count('\n') < expected && socket.waitForReadyRead(2000)) got += socket.readAll();
  // The malformed line ends the connection.
  EXPECT_TRUE(socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(2000));

  // Splitting on newlines also gives the empty piece after the last newline, so there is one more
  // piece than replies.
  const QList<QByteArray> replies = got.split('\n');
  ASSERT_EQ(replies.size(), expected + 1) << got.constData();
  for (qsizetype i = 0; i < expected; ++i) {
    if (!kExchanges[i].reply) continue;
    // Compared as std::string, so a failure shows both lines in full.
    EXPECT_EQ(replies[i].toStdString(), kExchanges[i].reply) << kExchanges[i].request;
  }
  // Caption keeps "Nowy" from batch 4: the set to "Nie" in the refused batch at id 19 was never
  // served.
  EXPECT_EQ(program->application->caption, "Nowy");
}

// Bytes come in pieces: a line is served once whole, CR LF ends one too, and
// a line that grows past the limit ends the connection.
TEST(LinkServerReplies, LinesAreServedWholeHoweverTheyArrive) {
  // Same setup as above, on its own socket name.
  test::UseFreshRuntimeFolder();
  ASSERT_EQ(EnsureSocketFolder(), "");
  const QString path = SocketPath(SocketKind::Ole, "Pieces.Application");
  ServerThread server(std::make_shared<test::FakeProgram>(), path, "Pieces.Application");
  ASSERT_EQ(server.State(), LinkServer::StartState::Listening);
  QLocalSocket socket;
  socket.connectToServer(path);
  ASSERT_TRUE(socket.waitForConnected(2000));
  // Each piece is written and flushed, then a 20 ms pause lets the server read it as a separate
  // piece rather than together with the next.
  const auto send = [&](const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
    socket.waitForBytesWritten(2000);
    QThread::msleep(20);  // so that the server reads what came so far
  };
  // Reads until count newlines have come or two seconds pass without data.
  const auto replies = [&](int count) {
    QByteArray got;
    while (got.count('\n') < count && socket.waitForReadyRead(2000)) got += socket.readAll();
    return got;
  };
  // The hello line is split inside the word "hello".
  send(R"({"id":1,"op":"hel)");
  send(R"(lo","protocol":1,"client":"t"})");
  // With no newline yet, there must be no reply.
  EXPECT_TRUE(socket.bytesAvailable() == 0 && !socket.waitForReadyRead(50));  // not a line yet
  // Id 2 ends with CR LF, and id 3 starts in the same piece and ends in the next.
  send("\n{\"id\":2,\"op\":\"get\",\"obj\":\"app\",\"name\":\"Caption\"}\r\n{\"id\":3,\"op\":\"get\",");
  send(R"("obj":"app","name":"Caption"})"
       "\n");
  // Three replies plus the empty piece after the last newline make four.
  const QList<QByteArray> got = replies(3).split('\n');
  ASSERT_EQ(got.size(), 4);
  // The hello reply holds the process id, so only its start is checked.
  EXPECT_TRUE(got[0].startsWith(R"({"id":1,"ok":true,)")) << got[0].constData();
  EXPECT_EQ(got[1], R"({"id":2,"ok":true,"value":"Fake CAD"})");
  EXPECT_EQ(got[2], R"({"id":3,"ok":true,"value":"Fake CAD"})");

  // Pieces of 1 MiB of spaces, never a newline.
  const QByteArray piece(qsizetype{1} << 20, ' ');
  // Writing goes on while at most kMaxLineBytes have been sent and the server has not closed, so
  // the line always grows past the limit by up to one more piece.
  for (qsizetype sent = 0; sent <= kMaxLineBytes && socket.state() == QLocalSocket::ConnectedState;
       sent += piece.size()) {
    socket.write(piece);
    socket.waitForBytesWritten(2000);
  }
  // The server must close the connection; five seconds allows for the large amount of data still
  // in flight.
  EXPECT_TRUE(socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(5000));
}

}  // namespace
}  // namespace velmora::cadlink
