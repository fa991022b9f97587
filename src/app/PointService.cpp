/*
 * Answers point-transformation requests on a QLocalServer. Start claims the name, replacing a
 * socket left behind by a program that has ended. Accept takes each pending connection, aborts
 * those whose peer is not the current user and connects the rest to Serve. Serve decodes each
 * fixed-size request, asks answer_ and writes an encoded reply. The Transformer constructor folds
 * a transform and a degree flag into the single Answerer that the other constructor stores.
 */
#include "app/PointService.h"

#include <QLocalSocket>

#include "common/PeerCredentials.h"
#include "common/PointServiceProtocol.h"

namespace velmora {

namespace {

// How long Start waits for another server on the name to accept before treating the name as left
// behind.
constexpr int kProbeMilliseconds = 200;

}  // namespace

PointService::PointService(Transformer transform, std::function<bool()> inDegrees,
                           QObject* parent)
    : PointService(
          [transform = std::move(transform), inDegrees = std::move(inDegrees)](double x, double y) {
            ServedTransformation::Answer answer;
            answer.point = transform(x, y);
            // The degree flag is asked only for a point that was transformed; a null inDegrees
            // counts as false.
            answer.inDegrees = answer.point.ok && inDegrees && inDegrees();
            return answer;
          },
          parent) {}

PointService::PointService(Answerer answer, QObject* parent)
    : QObject(parent),
      answer_(std::move(answer)),
      server_(this) {  // a child, so the service can move to a thread of its own
  // Restricts the socket to the current user, in addition to the per-connection peer check in
  // Accept.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] { Accept(); });
}

PointService::~PointService() { server_.close(); }

QString PointService::Start(const QString& name) {
  const QString serverName = name.isEmpty() ? QString::fromStdString(PointServiceName()) : name;
  if (!server_.listen(serverName)) {
    QLocalSocket probe;
    probe.connectToServer(serverName);
    // A connection within the probe time means a live server owns the name, and it is left alone.
    if (probe.waitForConnected(kProbeMilliseconds))
      return "the point service " + serverName + " is already served by another program";
    // Removes the stale socket and tries once more; a second failure returns Qt's own error text.
    QLocalServer::removeServer(serverName);
    if (!server_.listen(serverName)) return server_.errorString();
  }
  return {};
}

void PointService::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    if (!PeerIsCurrentUser(static_cast<int>(socket->socketDescriptor()))) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Serve(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Bytes that arrived before readyRead was connected would otherwise wait for more data before
    // being served.
    if (socket->bytesAvailable() > 0) Serve(socket);
  }
}

void PointService::Serve(QLocalSocket* socket) {
  // Only whole requests are read; a partial one stays buffered until its remaining bytes arrive.
  while (socket->bytesAvailable() >= static_cast<qint64>(kPointRequestSize)) {
    const QByteArray bytes = socket->read(kPointRequestSize);
    const PointRequest request =
        DecodePointRequest(reinterpret_cast<const unsigned char*>(bytes.constData()));
    // The request's bytes are already consumed, so a foreign request is dropped without any reply.
    if (request.identifier != kPointRequestIdentifier) continue;  // not ours: no answer
    PointReply reply;
    reply.requester = request.requester;
    try {
      const ServedTransformation::Answer answer = answer_(request.x, request.y);
      reply.ok = answer.point.ok;
      if (answer.point.ok) {
        reply.x = answer.point.x;
        reply.y = answer.point.y;
        reply.inDegrees = answer.inDegrees;
      }
    } catch (...) {
      // A throwing answerer still produces a reply, with ok false and the coordinates left at
      // their defaults.
      reply.ok = false;
    }
    const auto answer = EncodePointReply(reply);
    socket->write(reinterpret_cast<const char*>(answer.data()), answer.size());
    // Counts every reply, failed ones included.
    ++answered_;
  }
  socket->flush();
}

}  // namespace velmora
