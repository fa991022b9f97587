#pragma once
// A DDE conversation over the CAD link's sockets: the service is served on
// "dde.<Service>"; executes are retried while the program is busy.
#include <memory>

#include "cadlink/DdeClient.h"
#include "cadlink/LinkConnection.h"

namespace velmora::cadlink {

class SocketDdeClient : public DdeClient {
 public:
  explicit SocketDdeClient(LinkTimeouts timeouts = {}, int busyLimitMs = 30000);
  bool Connect(const QString& service, const QString& topic) override;
  void Disconnect() override;
  bool IsConnected() const override;
  bool Execute(const QString& text, bool wait) override;
  // The program's message of the last failed execute.
  const QString& LastError() const { return lastError_; }

 private:
  LinkConnection connection_;
  QString topic_;
  int busyLimitMs_;
  QString lastError_;
};

}  // namespace velmora::cadlink
