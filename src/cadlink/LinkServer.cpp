#include "cadlink/LinkServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QLocalSocket>
#include <QPointer>
#include <algorithm>
#include <charconv>
#include <deque>
#include <exception>
#include <limits>

#include "cadlink/JsonText.h"
#include "cadlink/LineFraming.h"
#include "cadlink/LinkConnection.h"
#include "cadlink/LinkRequests.h"
#include "cadlink/ValueRefs.h"
#include "common/PeerCredentials.h"

namespace velmora::cadlink {

namespace {

constexpr int kProbeMilliseconds = 300;
constexpr qsizetype kReplyBytesPerCall = 48;  // a batch reply's room, grown when short
// What a connection keeps of a served line for the next ones: its bytes and
// its calls up to these (a walk's batches take a few hundred KB and a few
// thousand calls); an exceptional line gives its room back.
constexpr qsizetype kMaxKeptLineBytes = qsizetype{8} << 20;
constexpr std::size_t kMaxKeptCalls = std::size_t{1} << 15;

LinkResult ProtocolError(const QString& message) {
  return LinkResult::Error(LinkError::Protocol, message);
}

// The code a failure travels with: the client's own failures (a served
// object that is itself a client) mean the call failed here.
LinkError WireCode(LinkError code) {
  return code == LinkError::Unreachable || code == LinkError::Closed || code == LinkError::TimedOut
             ? LinkError::Failed
             : code;
}

void WriteError(JsonWriter& out, const LinkResult& result) {
  out.Raw("\"error\":{\"code\":").String(LinkErrorName(WireCode(result.error)));
  out.Raw(",\"message\":").String(result.message).Raw('}');
}

// The wire form of a result whose value is already in client form, with the
// request's id (null when it had none): the keys in the order QJsonObject
// writes them.
void WriteReply(QByteArray& line, std::optional<qint64> id, const LinkResult& result) {
  JsonWriter out(line);
  const auto writeId = [&]() -> JsonWriter& { return id ? out.Integer(*id) : out.Raw("null"); };
  if (result.ok()) {
    out.Raw("{\"id\":");
    writeId().Raw(",\"ok\":true,\"value\":").Value(result.value);
  } else {
    out.Raw('{');
    WriteError(out, result);
    out.Raw(",\"id\":");
    writeId().Raw(",\"ok\":false");
  }
  out.Raw("}\n");
}

// The id of reference number n: "o<n>".
QString ReferenceId(qint64 n) {
  char text[1 + std::numeric_limits<qint64>::digits10 + 1];
  text[0] = 'o';
  const auto end = std::to_chars(text + 1, text + sizeof text, n).ptr;
  return QString::fromLatin1(text, end - text);
}

bool Batchable(RequestOp op) {
  return op == RequestOp::Get || op == RequestOp::Set || op == RequestOp::Call || op == RequestOp::Release;
}

}  // namespace

// What the later calls of a batch may need of an earlier call's result.
struct LinkServer::CallOutcome {
  bool ok = false;
  bool isObject = false;      // its value is one object
  qint64 object = kNoObject;  // that object as ObjectNumber names it
};

struct LinkServer::Peer {
  QPointer<QLocalSocket> socket;
  // Bytes read and not yet taken as lines. A line that is the whole of them
  // (a batch usually is) is taken without a copy, and the bytes of a line
  // served come back as the room of later reads.
  LineBuffer lines;
  std::deque<QByteArray> queued;  // request lines not served yet
  bool greeted = false;
  bool waiting = false;  // an execute has not replied yet
  // The line being served, kept from line to line for its room.
  RequestLine request;
  // The objects handed out: "o<n>" is held[n - firstHeld]; a released one
  // leaves an empty place, and empty places at the front go, so a client that
  // releases in about the order it got its references keeps few of them.
  std::deque<std::shared_ptr<ServedObject>> held;
  qint64 firstHeld = 1;
  // The same object keeps its id. Open addressing: no allocation per object.
  QHash<const ServedObject*, qint64> numbers;
  qint64 nextRef = 1;

  // Reads what the socket holds and queues its whole lines; false when a line
  // grows past the limit.
  bool Receive(QLocalSocket& from) {
    lines.ReadFrom(from);
    while (std::optional<QByteArray> line = lines.TakeLine()) queued.push_back(std::move(*line));
    return !lines.Overflowed();
  }

  // The number of a served object on this connection, given at its first travel.
  qint64 Hold(const std::shared_ptr<ServedObject>& object) {
    qint64& number = numbers[object.get()];
    if (number == 0) {
      number = nextRef++;
      held.push_back(object);
    }
    return number;
  }

  // Client form of a value, in place: served objects become {"ref": id}.
  void Export(Variant& value) {
    if (value.IsObject()) {
      const ObjectRef& ref = value.ToObject();
      if (!ref.object) {
        if (ref.id.isEmpty()) value = Variant();
        return;
      }
      value = ObjectRef{ReferenceId(Hold(ref.object)), nullptr, 0};
      return;
    }
    if (!HoldsObject(value)) return;
    VariantList items = value.ToList();
    for (Variant& item : items) Export(item);
    value = std::move(items);
  }

  // Served form of a value: references become their objects; false on an
  // unknown reference.
  bool Import(const Variant& value, Variant& out, ServedProgram& program) {
    if (!HoldsObject(value)) {
      out = value;
      return true;
    }
    if (value.kind() == Variant::Kind::Array) {
      VariantList items;
      if (!Import(value.ToList(), items, program)) return false;
      out = std::move(items);
      return true;
    }
    auto object = Resolve(ObjectNumber(value.ToObject().id), program);
    if (!object) return false;
    out = ObjectRef{value.ToObject().id, std::move(object), 0};
    return true;
  }
  bool Import(const VariantList& values, VariantList& out, ServedProgram& program) {
    out.reserve(values.size());
    for (const Variant& item : values) {
      Variant imported;
      if (!Import(item, imported, program)) return false;
      out.append(std::move(imported));
    }
    return true;
  }

  // The object an ObjectNumber names; none for a released or unknown one.
  std::shared_ptr<ServedObject> Resolve(qint64 number, ServedProgram& program) {
    if (number == kApplicationObject) return program.Application();
    const qint64 slot = number - firstHeld;
    if (number == kNoObject || slot < 0 || slot >= static_cast<qint64>(held.size())) return nullptr;
    return held[static_cast<std::size_t>(slot)];
  }

  void Release(qint64 number) {
    const qint64 slot = number - firstHeld;
    if (number <= kNoObject || slot < 0 || slot >= static_cast<qint64>(held.size())) return;
    std::shared_ptr<ServedObject>& object = held[static_cast<std::size_t>(slot)];
    if (!object) return;
    numbers.remove(object.get());
    object.reset();
    while (!held.empty() && !held.front()) {
      held.pop_front();
      ++firstHeld;
    }
  }
};

LinkServer::LinkServer(ServedProgram& program, QString serverText, QObject* parent)
    : QObject(parent), program_(program), serverText_(std::move(serverText)), server_(this) {
  // Only the user may connect, as only the user may enter the folder.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] { Accept(); });
}

LinkServer::~LinkServer() { Stop(); }

LinkServer::StartState LinkServer::Start(SocketKind kind, const QString& name) {
  const QString refusal = EnsureSocketFolder();
  if (!refusal.isEmpty()) {
    error_ = refusal;
    return StartState::Failed;
  }
  return StartAt(SocketPath(kind, name), name);
}

LinkServer::StartState LinkServer::StartAt(const QString& path, const QString& name) {
  Stop();
  error_.clear();
  name_ = name;
  if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
    const QString refusal = CheckSocketFile(path);
    if (!refusal.isEmpty()) {
      error_ = refusal;
      return StartState::Failed;
    }
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kProbeMilliseconds)) {
      error_ = path + " is served by another program";
      return StartState::Taken;
    }
    QFile::remove(path);  // left behind by a program that ended
  }
  if (!server_.listen(path)) {
    error_ = path + ": " + server_.errorString();
    return StartState::Failed;
  }
  path_ = path;
  return StartState::Listening;
}

void LinkServer::Stop() {
  server_.close();  // removes the socket file it created
  auto peers = std::move(peers_);
  peers_.clear();
  for (auto& [socket, peer] : peers) {
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
  path_.clear();
}

void LinkServer::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    if (!PeerIsCurrentUser(static_cast<int>(socket->socketDescriptor()))) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto peer = std::make_shared<Peer>();
    peer->socket = socket;
    peers_[socket] = peer;
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Drop(socket); });
    if (socket->bytesAvailable() > 0) ReadFrom(socket);
  }
}

void LinkServer::Drop(QLocalSocket* socket) {
  if (peers_.erase(socket) > 0) socket->deleteLater();
}

void LinkServer::ReadFrom(QLocalSocket* socket) {
  auto found = peers_.find(socket);
  if (found == peers_.end()) return;
  const std::shared_ptr<Peer> peer = found->second;
  if (!peer->Receive(*socket)) {
    socket->abort();
    Drop(socket);
    return;
  }
  ServeLines(peer);
}

void LinkServer::ServeLines(const std::shared_ptr<Peer>& peer) {
  // One at a time, in order: an execute whose reply is pending holds the rest.
  while (!peer->waiting && !peer->queued.empty() && peer->socket) {
    QByteArray line = std::move(peer->queued.front());
    peer->queued.pop_front();
    // The peer's kept request, taken for the while: a call served may run
    // events that serve the peer's next lines (into a request of their own).
    RequestLine request = std::move(peer->request);
    if (!ReadRequestLine(std::string_view(line.constData(), static_cast<std::size_t>(line.size())), request)) {
      peer->request = std::move(request);
      // Not JSON: the line's id is unknown, so the connection ends.
      Reply(*peer, std::nullopt, ProtocolError(QStringLiteral("a line that is not a JSON object")));
      peer->queued.clear();
      peer->socket->flush();
      peer->socket->disconnectFromServer();
      return;
    }
    Dispatch(peer, request);
    if (request.calls.capacity() + request.spareCalls.capacity() <= kMaxKeptCalls)
      peer->request = std::move(request);
    if (line.capacity() <= kMaxKeptLineBytes) peer->lines.GiveBack(std::move(line));
  }
}

void LinkServer::Dispatch(const std::shared_ptr<Peer>& peer, const RequestLine& request) {
  if (!request.id) {
    Reply(*peer, std::nullopt, ProtocolError(QStringLiteral("a request without an integer id")));
    return;
  }
  const qint64 id = *request.id;
  const RequestOp op = request.call.op;
  if (op == RequestOp::Hello) {
    peer->greeted = true;
    const QJsonObject hello{{QStringLiteral("protocol"), kProtocolVersion},
                            {QStringLiteral("server"), serverText_},
                            {QStringLiteral("name"), name_},
                            {QStringLiteral("pid"), QCoreApplication::applicationPid()},
                            {QStringLiteral("features"),
                             offerBatches_ ? QJsonArray{QStringLiteral("batch")} : QJsonArray()}};
    QJsonObject reply{{QStringLiteral("id"), id}, {QStringLiteral("ok"), true},
                      {QStringLiteral("value"), hello}};
    if (peer->socket) peer->socket->write(EncodeLine(reply));
    ++served_;
    return;
  }
  if (!peer->greeted) {
    Reply(*peer, id, ProtocolError(QStringLiteral("hello must come first")));
    return;
  }

  if (op == RequestOp::Execute) {
    if (!request.topic || !request.text) {
      Reply(*peer, id, ProtocolError(QStringLiteral("execute needs a topic and a text")));
      return;
    }
    peer->waiting = true;
    std::weak_ptr<Peer> weak = peer;
    auto replied = std::make_shared<bool>(false);
    try {
      program_.Execute(*request.topic, *request.text, request.wait,
                       [this, weak, id, replied](LinkResult result) {
                         if (*replied) return;
                         *replied = true;
                         auto peer = weak.lock();
                         if (!peer) return;
                         peer->waiting = false;
                         Reply(*peer, id, std::move(result));
                         // Later requests continue once this call has returned.
                         QMetaObject::invokeMethod(
                             this, [this, weak] {
                               if (auto p = weak.lock()) ServeLines(p);
                             },
                             Qt::QueuedConnection);
                       });
    } catch (const std::exception& e) {
      if (!*replied) {
        *replied = true;
        peer->waiting = false;
        Reply(*peer, id, LinkResult::Error(LinkError::Failed, QString::fromUtf8(e.what())));
      }
    }
    return;
  }

  if (op == RequestOp::Batch && offerBatches_) {
    ServeBatch(*peer, id, request);
    return;
  }
  Reply(*peer, id, ServeCall(*peer, request.call, nullptr));
}

void LinkServer::ServeBatch(Peer& peer, qint64 id, const RequestLine& request) {
  if (!request.hasCalls) {
    Reply(peer, id, ProtocolError(QStringLiteral("a batch needs an array of calls")));
    return;
  }
  // The server's kept outcomes and reply buffer, taken for the while: a call
  // served may run events that reply to others.
  std::vector<CallOutcome> outcomes = std::move(outcomes_);
  outcomes.clear();
  outcomes.reserve(request.calls.size());
  // The reply is written straight as text: a batch may hold thousands of calls.
  QByteArray line = std::move(replyText_);
  line.resize(0);
  {
    JsonWriter out(line, static_cast<qsizetype>(request.calls.size()) * kReplyBytesPerCall);
    out.Raw("{\"id\":").Integer(id).Raw(",\"ok\":true,\"value\":[");
    for (const CallRequest& call : request.calls) {
      LinkResult result;
      if (!call.isObject) {
        result = ProtocolError(QStringLiteral("a call that is not an object"));
      } else if (!Batchable(call.op)) {
        result = ProtocolError("an op that cannot be batched: " + call.OpText());
      } else {
        result = ServeCall(peer, call, &outcomes);
      }
      ++served_;
      if (!outcomes.empty()) out.Raw(',');
      CallOutcome& outcome = outcomes.emplace_back();
      if (!result.ok()) {
        out.Raw("{\"ok\":false,");
        WriteError(out, result);
        out.Raw('}');
        continue;
      }
      outcome.ok = true;
      out.Raw("{\"ok\":true,\"value\":");
      const Variant& value = result.value;
      if (!value.IsObject()) {
        if (value.kind() == Variant::Kind::Array) peer.Export(result.value);  // it may hold objects
        out.Value(result.value);
      } else if (const ObjectRef& ref = value.ToObject(); ref.object) {
        // Written from its number: {"ref":"o<n>"}.
        outcome.isObject = true;
        outcome.object = peer.Hold(ref.object);
        out.Raw("{\"ref\":\"o").Integer(outcome.object).Raw("\"}");
      } else if (ref.id.isEmpty()) {
        out.Raw("null");
      } else {
        outcome.isObject = true;
        outcome.object = ObjectNumber(ref.id);
        out.Value(value);
      }
      out.Raw('}');
    }
    out.Raw("]}\n");
  }
  if (peer.socket && peer.socket->isOpen()) peer.socket->write(line);
  replyText_ = std::move(line);
  outcomes_ = std::move(outcomes);
}

LinkResult LinkServer::ServeCall(Peer& peer, const CallRequest& request,
                                 const std::vector<CallOutcome>* earlier) {
  const RequestOp op = request.op;
  qint64 object = request.object;
  bool named = request.target == CallRequest::Target::Id;
  if (earlier) {
    // In a batch: an earlier call that must have succeeded, and an earlier
    // call's result as the object.
    const auto index = [&](qint64 k) -> qsizetype {
      return k >= 0 && k < static_cast<qint64>(earlier->size()) ? static_cast<qsizetype>(k) : -1;
    };
    if (request.hasAfter) {
      const qsizetype k = index(request.after);
      if (k < 0) return ProtocolError(QStringLiteral("after must name an earlier call"));
      if (!(*earlier)[k].ok)
        return LinkResult::Error(LinkError::Skipped, QStringLiteral("call %1 failed").arg(k));
    }
    if (request.target == CallRequest::Target::Result) {
      const qsizetype k = index(request.resultOf);
      if (k < 0) return ProtocolError(QStringLiteral("obj must name an earlier call's result"));
      const CallOutcome& source = (*earlier)[k];
      if (!source.ok)
        return LinkResult::Error(LinkError::Skipped, QStringLiteral("call %1 failed").arg(k));
      if (!source.isObject)
        return LinkResult::Error(LinkError::BadRef, QStringLiteral("call %1 gave no object").arg(k));
      object = source.object;
      named = true;
    }
  }
  if (!named)
    return ProtocolError(op == RequestOp::None ? QStringLiteral("a request without an op")
                                               : QStringLiteral("a request without obj"));
  if (op == RequestOp::Release) {
    peer.Release(object);
    return LinkResult::Value();
  }
  const bool known = op == RequestOp::Get || op == RequestOp::Set || op == RequestOp::Call;
  if (!known || !request.name || (op == RequestOp::Set && !request.hasValue)) {
    const QString text = request.OpText();
    return ProtocolError(known ? "a " + text + " request with missing fields" : "an unknown op " + text);
  }
  if (!request.argsAreValues || !request.valueIsValue)
    return ProtocolError(QStringLiteral("args must be an array of values"));
  const auto served = peer.Resolve(object, program_);
  if (!served) return LinkResult::Error(LinkError::BadRef, QStringLiteral("an unknown reference"));
  // Arguments and values that hold no reference (nearly all) go to the object as they came.
  const VariantList* args = &request.args;
  const Variant* value = &request.value;
  VariantList servedArgs;
  Variant servedValue;
  if (request.argsHoldObjects) {
    if (!peer.Import(request.args, servedArgs, program_))
      return LinkResult::Error(LinkError::BadRef, QStringLiteral("an unknown reference"));
    args = &servedArgs;
  }
  if (HoldsObject(request.value)) {
    if (!peer.Import(request.value, servedValue, program_))
      return LinkResult::Error(LinkError::BadRef, QStringLiteral("an unknown reference"));
    value = &servedValue;
  }
  const QString& name = *request.name;
  try {
    if (op == RequestOp::Get) return served->Get(name, *args);
    if (op == RequestOp::Set) return served->Set(name, *value, *args);
    return served->Call(name, *args);
  } catch (const std::exception& e) {
    return LinkResult::Error(LinkError::Failed, QString::fromUtf8(e.what()));
  }
}

void LinkServer::Reply(Peer& peer, std::optional<qint64> id, LinkResult result) {
  ++served_;
  if (result.ok()) peer.Export(result.value);
  if (!peer.socket || !peer.socket->isOpen()) return;  // dropped while it was served
  QByteArray line = std::move(replyText_);
  line.resize(0);
  WriteReply(line, id, result);
  peer.socket->write(line);
  replyText_ = std::move(line);
}

}  // namespace velmora::cadlink
