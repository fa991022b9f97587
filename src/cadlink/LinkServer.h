#pragma once
// The serving side of the CAD link: listens on one socket of the folder, takes
// one JSON request per line from each connection, answers hello itself and
// hands get/set/call/release/execute to a ServedProgram; a batch of
// get/set/call/release is answered in one reply (AutomationBatch.h). References to served
// objects live per connection and go when it closes. Runs on the thread it was
// created on (an event loop must run there).
#include <QJsonObject>
#include <QJsonValue>
#include <QLocalServer>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "cadlink/ServedObject.h"
#include "cadlink/SocketFolder.h"

class QLocalSocket;

namespace velmora::cadlink {

struct CallRequest;
struct RequestLine;

class LinkServer : public QObject {
 public:
  // `serverText` is what hello reports as "server", e.g. "velmora-cadsim 1.0".
  LinkServer(ServedProgram& program, QString serverText, QObject* parent = nullptr);
  ~LinkServer() override;

  enum class StartState { Listening, Taken, Failed };
  // Listens on the socket of `kind` and `name` in the folder (created if
  // needed). A socket file that answers is left to its owner (Taken); a stale
  // one is replaced. `Error()` tells why on Failed or Taken.
  StartState Start(SocketKind kind, const QString& name);
  // The same at an explicit path; `name` is what hello reports.
  StartState StartAt(const QString& path, const QString& name);
  // Stops listening, closes every connection and removes the socket file.
  void Stop();

  // Whether hello offers batches (on by default; off plays an older server,
  // which refuses the op).
  void OfferBatches(bool offer) { offerBatches_ = offer; }

  const QString& Error() const { return error_; }
  QString Path() const { return path_; }
  bool IsListening() const { return server_.isListening(); }
  int ConnectionCount() const { return static_cast<int>(peers_.size()); }
  qint64 RequestsServed() const { return served_; }

 private:
  struct Peer;
  struct CallOutcome;
  void Accept();
  void ReadFrom(QLocalSocket* socket);
  void ServeLines(const std::shared_ptr<Peer>& peer);
  void Dispatch(const std::shared_ptr<Peer>& peer, const RequestLine& request);
  void ServeBatch(Peer& peer, qint64 id, const RequestLine& request);
  // A get, set, call or release; in a batch `earlier` holds what the calls so
  // far gave.
  LinkResult ServeCall(Peer& peer, const CallRequest& request, const std::vector<CallOutcome>* earlier);
  // Replies to the request of that id (none: the request had none).
  void Reply(Peer& peer, std::optional<qint64> id, LinkResult result);
  void Drop(QLocalSocket* socket);

  ServedProgram& program_;
  QString serverText_;
  QString name_;
  QString path_;
  QString error_;
  QLocalServer server_;
  std::map<QLocalSocket*, std::shared_ptr<Peer>> peers_;
  qint64 served_ = 0;
  bool offerBatches_ = true;
  QByteArray replyText_;  // the reply line being written, its room kept from reply to reply
  std::vector<CallOutcome> outcomes_;  // of a batch's calls, their room kept from batch to batch
};

}  // namespace velmora::cadlink
