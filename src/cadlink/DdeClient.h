#pragma once
// A DDE client conversation: connected to a service and topic, it executes
// command strings in the server (AutoCAD's "[...]" commands, MicroStation key-ins).
#include <QString>

namespace velmora::cadlink {

class DdeClient {
 public:
  virtual ~DdeClient() = default;
  // Opens the conversation; false when no server of that service answers.
  virtual bool Connect(const QString& service, const QString& topic) = 0;
  virtual void Disconnect() = 0;
  virtual bool IsConnected() const = 0;
  // Runs `text`; with `wait` returns once it has run. False when it failed.
  virtual bool Execute(const QString& text, bool wait) = 0;
};

}  // namespace velmora::cadlink
