/*
 * Fetches one small HTTP(S) resource while blocking its caller. A GET runs inside a local event
 * loop, each arriving chunk is size-checked and appended to a temporary file, and a single-shot
 * timer aborts a request that stalls or never connects. After the loop the status, the error and
 * the bytes still unread are checked, and the file is read back in full as the result.
 */
#include "update/SmallDownload.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace velmora {
namespace {

constexpr const char* kCacheFileTemplate = "velmora-download.XXXXXX";
constexpr int kFirstSuccessStatus = 200;
constexpr int kFirstNonSuccessStatus = 300;

// A Content-Length above the limit rejects the answer at its first chunk; otherwise the running
// total decides: with maxBytes 16384, 10000 stored plus a 7000-byte chunk makes 17000 and fails.
bool TooLarge(const QNetworkReply& reply, qint64 received, std::size_t maxBytes) {
  const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
  if (announced.isValid() && announced.toLongLong() > static_cast<qint64>(maxBytes)) return true;
  return received > static_cast<qint64>(maxBytes);
}

}  // namespace

std::optional<std::string> DownloadSmallFile(const std::string& address,
                                             const DownloadLimits& limits) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  // Only absolute http and https addresses are fetched; StrictMode rejects malformed text.
  if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return std::nullopt;

  // Removed when this function ends, whatever happens.
  QTemporaryFile cache(QDir::tempPath() + "/" + kCacheFileTemplate);
  if (!cache.open()) return std::nullopt;

  QNetworkAccessManager network;
  QNetworkRequest request(url);
  request.setTransferTimeout(static_cast<int>(limits.timeout.count()));
  // Declared after the manager so the reply is deleted before it.
  std::unique_ptr<QNetworkReply> reply(network.get(request));

  bool failed = false;
  QEventLoop loop;
  // On excess or a short write the reply is aborted; it then finishes, and its finished signal
  // quits the loop.
  QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
    const QByteArray chunk = reply->readAll();
    if (TooLarge(*reply, cache.size() + chunk.size(), limits.maxBytes) ||
        cache.write(chunk) != chunk.size()) {
      failed = true;
      reply->abort();
    }
  });
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // The transfer time-out covers a server that stops sending; this one also a
  // connection that never completes.
  QTimer guard;
  guard.setSingleShot(true);
  guard.setTimerType(Qt::PreciseTimer);
  QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
    failed = true;
    reply->abort();
  });
  guard.start(limits.timeout);
  // A reply that has already finished will not signal again, so the loop is entered only for an
  // unfinished one; user input is held back while it runs.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  guard.stop();

  // Without an HTTP status the attribute gives 0, which fails the 2xx range below.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (failed || reply->error() != QNetworkReply::NoError || status < kFirstSuccessStatus ||
      status >= kFirstNonSuccessStatus)
    return std::nullopt;
  // Bytes still buffered after the last readyRead pass the same size check before they are stored.
  const QByteArray rest = reply->readAll();
  if (TooLarge(*reply, cache.size() + rest.size(), limits.maxBytes) ||
      cache.write(rest) != rest.size() || !cache.flush() || !cache.seek(0))
    return std::nullopt;
  const QByteArray body = cache.readAll();
  return std::string(body.constData(), static_cast<std::size_t>(body.size()));
}

}  // namespace velmora
