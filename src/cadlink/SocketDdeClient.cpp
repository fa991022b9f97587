/*
 * Wraps one LinkConnection as a DDE client: Connect opens the service's socket and keeps the topic
 * that each Execute sends.
 */
#include "cadlink/SocketDdeClient.h"

#include "cadlink/BusyRetry.h"

namespace velmora::cadlink {

SocketDdeClient::SocketDdeClient(LinkTimeouts timeouts, int busyLimitMs)
    : connection_(timeouts), busyLimitMs_(busyLimitMs) {}

bool SocketDdeClient::Connect(const QString& service, const QString& topic) {
  topic_ = topic;
  const LinkResult opened = connection_.Open(SocketKind::Dde, service, QStringLiteral("velmora"));
  // Set on success too, so it holds the message of the last open or execute.
  lastError_ = opened.message;
  return opened.ok();
}

void SocketDdeClient::Disconnect() { connection_.Close(); }

bool SocketDdeClient::IsConnected() const { return connection_.IsOpen(); }

bool SocketDdeClient::Execute(const QString& text, bool wait) {
  // Busy answers are retried for up to busyLimitMs_ before the result counts.
  const LinkResult result =
      RetryWhileBusy([&] { return connection_.Execute(topic_, text, wait); }, busyLimitMs_);
  lastError_ = result.message;
  return result.ok();
}

}  // namespace velmora::cadlink
