#pragma once
// The client side of one CAD link connection: connects to a socket of the
// folder, says hello, then sends one request at a time and waits for its reply
// (blocking, with a time-out; no event loop needed).
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <string_view>

#include "cadlink/AutomationBatch.h"
#include "cadlink/LineFraming.h"
#include "cadlink/LinkResult.h"
#include "cadlink/SocketFolder.h"

class QLocalSocket;

namespace velmora::cadlink {

inline constexpr int kProtocolVersion = 1;

struct LinkTimeouts {
  int connectMs = 2000;
  int replyMs = 30000;
  // Asked each time replyMs passes without the reply: true (the peer is still
  // working on a long call, cadlink/LongCalls.h) waits replyMs more.
  std::function<bool()> stillWorking = {};
};

// What the server said in its hello reply.
struct PeerInfo {
  int protocol = 0;
  QString server;
  QString name;
  qint64 pid = 0;
  bool batches = false;  // "batch" among its features
};

class LinkConnection {
 public:
  explicit LinkConnection(LinkTimeouts timeouts = {});
  ~LinkConnection();
  LinkConnection(const LinkConnection&) = delete;
  LinkConnection& operator=(const LinkConnection&) = delete;

  // Connects to the socket at `path` (after checking the folder and the file)
  // and exchanges hello. Unreachable when nothing answers there.
  LinkResult Open(const QString& path, const QString& clientName);
  // The same for a socket of the folder by kind and name.
  LinkResult Open(SocketKind kind, const QString& name, const QString& clientName);
  bool IsOpen() const;
  void Close();
  const PeerInfo& Peer() const { return peer_; }

  void SetTimeouts(LinkTimeouts timeouts) { timeouts_ = timeouts; }
  const LinkTimeouts& Timeouts() const { return timeouts_; }

  LinkResult Get(const ObjectRef& object, const QString& name, const VariantList& args = {});
  LinkResult Set(const ObjectRef& object, const QString& name, const Variant& value,
                 const VariantList& args = {});
  LinkResult Call(const ObjectRef& object, const QString& name, const VariantList& args = {});
  LinkResult Release(const ObjectRef& object);
  // DDE sockets: runs `text` in `topic`; with `wait` the reply comes once it ran.
  LinkResult Execute(const QString& topic, const QString& text, bool wait);

  // The calls in one batch request (the peer must offer batches), their
  // objects references of this connection; one result per call, in order. A
  // failed exchange (closed, timed out, a reply not understood) is every
  // call's result.
  BatchResults Batch(const std::vector<BatchCall>& calls);

  // Sends any request object (its "id" is filled in) and waits for its reply.
  LinkResult Request(QJsonObject request);

 private:
  // One request and its reply; on success `value` is the text of the reply's
  // value (empty when it has none), valid until the next request.
  LinkResult Exchange(QJsonObject request, std::string_view& value);
  // Sends a request line with that id and waits for its reply. With `batch`,
  // the reply is a batch reply whose results go there, read with the line.
  LinkResult Await(qint64 id, const QByteArray& line, std::string_view& value,
                   BatchResults* batch = nullptr);
  LinkResult Fail(LinkError code, const QString& message);
  // A get, set, call or release written straight as text (`args`, `value`
  // and a name not given are left out).
  LinkResult ObjectRequest(std::string_view op, const ObjectRef& object, const QString* name,
                           const VariantList* args, const Variant* value);

  LinkTimeouts timeouts_;
  std::unique_ptr<QLocalSocket> socket_;
  LineBuffer lines_;
  QByteArray request_;  // the request line being sent, its room kept from request to request
  QByteArray reply_;  // the last reply line, which the value read from it points into
  qint64 nextId_ = 1;
  PeerInfo peer_;
};

}  // namespace velmora::cadlink
