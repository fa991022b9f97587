/*
 * Client side of the link over a local socket. Open checks the socket's folder and file, connects,
 * sends hello and records the peer. Get, Set, Call and Release write their line by hand, Batch
 * writes many calls into one line, and Execute goes through a QJsonObject. Every path ends in
 * Await, which sends the line and reads reply lines until one carries the request's id. Errors
 * that go through Fail close the connection, so later requests get Closed; a timeout or an error
 * reply leaves it open.
 */
#include "cadlink/LinkConnection.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <array>

#include "cadlink/JsonText.h"
#include "cadlink/LinkReplies.h"

namespace velmora::cadlink {

namespace {

// With 1000 calls the writer starts with 96000 bytes of room.
constexpr qsizetype kRequestBytesPerCall = 96;  // a batch request's room, grown when short

// A get, set, call or release as QJsonDocument writes its object (the keys in
// order); `name`, `args` and `value` go when given, a name when not null.
void WriteObjectRequest(QByteArray& line, qint64 id, std::string_view op, const ObjectRef& object,
                        const QString* name, const VariantList* args, const Variant* value) {
  line.resize(0);  // its room stays from request to request
  JsonWriter out(line);
  out.Raw('{');
  // Keys go in sorted order (args, id, name, obj, op, value), the order QJsonObject keeps them in,
  // so moving one changes the text.
  if (args) out.Raw("\"args\":").Array(*args).Raw(',');
  out.Raw("\"id\":").Integer(id);
  // A null name is left out, but an empty one is written as "".
  if (name && !name->isNull()) out.Raw(",\"name\":").String(*name);
  // op is copied raw, without escaping; only fixed literals are passed in.
  out.Raw(",\"obj\":").String(object.id).Raw(",\"op\":\"").Raw(op.data(), op.size()).Raw('"');
  if (value) out.Raw(",\"value\":").Value(*value);
  out.Raw("}\n");
}

// The texts and argument lists of a batch's calls. A text or a list that
// several calls share (the entity a chain of calls is made on, a member name
// made once, the pivot an entity is moved to, turned and scaled about) is
// written once and its text copied after that: live data is told by where it
// lies, and every call stays alive, unchanged, while its batch is written.
class BatchWriter {
 public:
  explicit BatchWriter(JsonWriter& out) : out_(out) {}

  // Texts are matched by storage address and size, not by content: equal texts held in different
  // storage are written twice.
  void Text(const QString& text) {
    const void* const data = text.constData();
    if (const Written* seen = Find(texts_, data, text.size())) {
      out_.Again(seen->from, seen->length);
      return;
    }
    const std::size_t from = out_.Written();
    out_.String(text);
    Remember(texts_, nextText_, data, text.size(), from);
  }

  // Only non-empty list arguments go through List and may be reused; every other argument is
  // written in full.
  void Arguments(const VariantList& args) {
    out_.Raw('[');
    for (qsizetype i = 0; i < args.size(); ++i) {
      if (i > 0) out_.Raw(',');
      const Variant& arg = args[i];
      if (arg.kind() == Variant::Kind::Array && !arg.ToList().isEmpty())
        List(arg.ToList());
      else
        out_.Value(arg);
    }
    out_.Raw(']');
  }

 private:
  struct Written {
    const void* data = nullptr;
    qsizetype size = 0;
    std::size_t from = 0, length = 0;
  };
  // Both tables are rings: the ninth text overwrites the first entry.
  static constexpr std::size_t kRememberedTexts = 8;  // a few member names and the entity
  static constexpr std::size_t kRememberedLists = 2;  // a base point and a pivot

  template <std::size_t N>
  static const Written* Find(const std::array<Written, N>& seen, const void* data, qsizetype size) {
    for (const Written& written : seen)
      if (written.data == data && written.size == size) return &written;
    return nullptr;
  }
  template <std::size_t N>
  void Remember(std::array<Written, N>& seen, std::size_t& next, const void* data, qsizetype size,
                std::size_t from) {
    // length is whatever the writer added since `from`.
    seen[next] = {data, size, from, out_.Written() - from};
    next = (next + 1) % N;
  }

  void List(const VariantList& list) {
    // Matched by the address of the list's elements and its size.
    if (const Written* seen = Find(lists_, list.constData(), list.size())) {
      out_.Again(seen->from, seen->length);
      return;
    }
    const std::size_t from = out_.Written();
    out_.Array(list);
    Remember(lists_, nextList_, list.constData(), list.size(), from);
  }

  JsonWriter& out_;
  std::array<Written, kRememberedTexts> texts_{};
  std::array<Written, kRememberedLists> lists_{};
  std::size_t nextText_ = 0, nextList_ = 0;
};

}  // namespace

LinkConnection::LinkConnection(LinkTimeouts timeouts) : timeouts_(timeouts) {}

LinkConnection::~LinkConnection() { Close(); }

bool LinkConnection::IsOpen() const {
  return socket_ && socket_->state() == QLocalSocket::ConnectedState;
}

void LinkConnection::Close() {
  if (socket_) socket_->abort();
  socket_.reset();
  // A fresh LineBuffer drops any partial reply, so a reopened link never reads the old
  // connection's bytes.
  lines_ = LineBuffer();
  reply_ = QByteArray();
  peer_ = {};
}

// Closing first means IsOpen is false after any failure that comes through here.
LinkResult LinkConnection::Fail(LinkError code, const QString& message) {
  Close();
  return LinkResult::Error(code, message);
}

LinkResult LinkConnection::Open(SocketKind kind, const QString& name, const QString& clientName) {
  return Open(FindSocketPath(kind, name), clientName);
}

LinkResult LinkConnection::Open(const QString& path, const QString& clientName) {
  Close();
  QString refusal = CheckSocketFolder(QFileInfo(path).absolutePath());
  if (refusal.isEmpty()) refusal = CheckSocketFile(path);
  // Nothing is open yet (Close ran above), so a refusal returns without Fail.
  if (!refusal.isEmpty()) return LinkResult::Error(LinkError::Unreachable, refusal);

  socket_ = std::make_unique<QLocalSocket>();
  socket_->connectToServer(path);
  if (!socket_->waitForConnected(timeouts_.connectMs))
    return Fail(LinkError::Unreachable, path + ": " + socket_->errorString());

  QJsonObject hello{{QStringLiteral("op"), QStringLiteral("hello")},
                    {QStringLiteral("protocol"), kProtocolVersion},
                    {QStringLiteral("client"), clientName}};
  // With replyMs 30000 and connectMs 2000, hello waits 2000 ms. The full limit is restored for
  // later requests.
  const int replyMs = timeouts_.replyMs;
  timeouts_.replyMs = std::min(replyMs, timeouts_.connectMs);  // a live server answers at once
  std::string_view json;
  LinkResult reply = Exchange(hello, json);
  timeouts_.replyMs = replyMs;
  if (!reply.ok()) {
    // A server that does not answer hello counts as unreachable.
    if (reply.error == LinkError::TimedOut || reply.error == LinkError::Closed)
      reply.error = LinkError::Unreachable;
    // Also closes on an error reply from the server, which does not go through Fail.
    Close();
    return reply;
  }
  // A value that is not an object gives an empty one, whose fields read as 0, empty or false.
  const QJsonObject value =
      QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size()))).object();
  PeerInfo peer;
  peer.protocol = value.value(QStringLiteral("protocol")).toInt();
  peer.server = value.value(QStringLiteral("server")).toString();
  peer.name = value.value(QStringLiteral("name")).toString();
  peer.pid = value.value(QStringLiteral("pid")).toInteger();
  peer.batches = value.value(QStringLiteral("features")).toArray().contains(QStringLiteral("batch"));
  // peer_ is set only once the protocol matches.
  if (peer.protocol != kProtocolVersion)
    return Fail(LinkError::Protocol,
                QStringLiteral("%1 speaks protocol %2").arg(path).arg(peer.protocol));
  peer_ = peer;
  return LinkResult::Value();
}

LinkResult LinkConnection::Get(const ObjectRef& object, const QString& name,
                               const VariantList& args) {
  // An empty list sends no "args" key. Call always sends one, even [].
  return ObjectRequest("get", object, &name, args.isEmpty() ? nullptr : &args, nullptr);
}

LinkResult LinkConnection::Set(const ObjectRef& object, const QString& name,
                               const Variant& value, const VariantList& args) {
  return ObjectRequest("set", object, &name, args.isEmpty() ? nullptr : &args, &value);
}

LinkResult LinkConnection::Call(const ObjectRef& object, const QString& name,
                                const VariantList& args) {
  return ObjectRequest("call", object, &name, &args, nullptr);
}

LinkResult LinkConnection::Release(const ObjectRef& object) {
  return ObjectRequest("release", object, nullptr, nullptr, nullptr);
}

LinkResult LinkConnection::ObjectRequest(std::string_view op, const ObjectRef& object,
                                         const QString* name, const VariantList* args,
                                         const Variant* value) {
  // Await uses socket_ without checking, so every caller must test IsOpen first.
  if (!IsOpen()) return LinkResult::Error(LinkError::Closed, QStringLiteral("not connected"));
  // Each line gets a new id, and the late-reply check in Await relies on that.
  const qint64 id = nextId_++;
  WriteObjectRequest(request_, id, op, object, name, args, value);
  std::string_view json;
  LinkResult result = Await(id, request_, json);
  if (!result.ok()) return result;
  return ReadReplyValue(json);
}

LinkResult LinkConnection::Execute(const QString& topic, const QString& text, bool wait) {
  return Request(QJsonObject{{QStringLiteral("op"), QStringLiteral("execute")},
                             {QStringLiteral("topic"), topic},
                             {QStringLiteral("text"), text},
                             {QStringLiteral("wait"), wait}});
}

BatchResults LinkConnection::Batch(const std::vector<BatchCall>& calls) {
  // Each call's text up to its object, by its op.
  static constexpr std::string_view kOpStarts[] = {
      R"({"op":"get","obj":)", R"({"op":"set","obj":)", R"({"op":"call","obj":)",
      R"({"op":"release","obj":)"};
  if (!IsOpen())
    return BatchResults(calls.size(), LinkResult::Error(LinkError::Closed, QStringLiteral("not connected")));
  // Written straight as text: a batch may hold thousands of calls.
  const qint64 id = nextId_++;
  request_.resize(0);  // its room stays from batch to batch
  {
    JsonWriter out(request_, static_cast<qsizetype>(calls.size()) * kRequestBytesPerCall);
    BatchWriter batch(out);
    out.Raw("{\"id\":").Integer(id).Raw(",\"op\":\"batch\",\"calls\":[");
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const BatchCall& call = calls[i];
      if (i > 0) out.Raw(',');
      const std::string_view start = kOpStarts[static_cast<int>(call.op)];
      out.Raw(start.data(), start.size());
      // A call made on an earlier call's result names that call's index, e.g. {"result":2},
      // instead of an object id.
      if (call.objectOf >= 0)
        out.Raw("{\"result\":").Integer(call.objectOf).Raw('}');
      else
        batch.Text(call.object.ToObject().id);
      if (call.after >= 0) out.Raw(",\"after\":").Integer(call.after);
      if (call.op != BatchCall::Op::Release) {
        out.Raw(",\"name\":");
        batch.Text(call.name);
      }
      // As in WriteObjectRequest: Call always has args, the others only when there are any.
      if (call.op == BatchCall::Op::Call || !call.args.isEmpty()) {
        out.Raw(",\"args\":");
        batch.Arguments(call.args);
      }
      if (call.op == BatchCall::Op::Set) out.Raw(",\"value\":").Value(call.value);
      out.Raw('}');
    }
    out.Raw("]}\n");
  }
  std::string_view json;
  BatchResults results;
  results.reserve(calls.size());
  // The reply reader may fill `results` while reading the line. Otherwise Await reads them from
  // the value.
  LinkResult exchanged = Await(id, request_, json, &results);
  if (exchanged.ok() && results.size() != calls.size())
    exchanged = LinkResult::Error(LinkError::Protocol, QStringLiteral("a batch reply of another length"));
  // A failed batch gives each call the same error.
  if (!exchanged.ok()) return BatchResults(calls.size(), exchanged);
  return results;
}

LinkResult LinkConnection::Request(QJsonObject request) {
  std::string_view json;
  LinkResult result = Exchange(std::move(request), json);
  if (!result.ok()) return result;
  return ReadReplyValue(json);
}

LinkResult LinkConnection::Exchange(QJsonObject request, std::string_view& value) {
  if (!IsOpen()) return LinkResult::Error(LinkError::Closed, QStringLiteral("not connected"));
  const qint64 id = nextId_++;
  request.insert(QStringLiteral("id"), id);
  return Await(id, EncodeLine(request), value);
}

LinkResult LinkConnection::Await(qint64 id, const QByteArray& line, std::string_view& value,
                                 BatchResults* batch) {
  // The request goes out before the wait; flush pushes it to the socket without waiting.
  socket_->write(line);
  socket_->flush();

  QDeadlineTimer deadline(timeouts_.replyMs);
  while (true) {
    // Every line already buffered is handled before waiting again.
    while (auto text = lines_.TakeLine()) {
      // reply_ keeps the line's bytes alive while json views them.
      reply_ = std::move(*text);
      const std::string_view json(reply_.constData(), static_cast<std::size_t>(reply_.size()));
      const auto reply = batch ? ReadReplyLine(json, *batch) : ReadReplyLine(json);
      // A line that cannot be read closes the link: the rest of the stream cannot be trusted to
      // frame.
      if (!reply) return Fail(LinkError::Protocol, QStringLiteral("a reply that is not JSON"));
      // A late reply to an earlier request that timed out is dropped.
      if (reply->id != id) continue;
      if (reply->ok) {
        value = reply->value;
        // When the reply reader has not read the per-call values, they are read from the value
        // here.
        if (batch && !reply->valueRead) *batch = ReadBatchReplies(value);
        return LinkResult::Value();
      }
      // An error reply leaves the connection open.
      return LinkResult::Error(LinkErrorFromName(reply->code), reply->message);
    }
    if (lines_.Overflowed())
      return Fail(LinkError::Protocol, QStringLiteral("a reply line over the size limit"));
    if (socket_->state() != QLocalSocket::ConnectedState)
      return Fail(LinkError::Closed, QStringLiteral("the connection closed"));
    if (deadline.hasExpired()) {
      // stillWorking may grant another replyMs each time it returns true. Without it, the request
      // times out and the link stays open; a reply that comes later is dropped by the id check.
      if (!timeouts_.stillWorking || !timeouts_.stillWorking())
        return LinkResult::Error(LinkError::TimedOut, QStringLiteral("no reply in time"));
      deadline.setRemainingTime(timeouts_.replyMs);
    }
    // Waits at most the remaining time, but at least 1 ms.
    socket_->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    // Reads whatever arrived, even when the wait ran out.
    lines_.ReadFrom(*socket_);
  }
}

}  // namespace velmora::cadlink
