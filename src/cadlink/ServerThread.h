#pragma once
// A LinkServer on a thread of its own, for programs and tests whose own thread
// blocks on the client side (LinkConnection waits without an event loop).
#include <QString>
#include <functional>
#include <memory>

#include "cadlink/LinkServer.h"

class QThread;

namespace velmora::cadlink {

class ServerThread {
 public:
  // Starts the thread and, on it, a server for `program` at `path` under `name`.
  ServerThread(std::shared_ptr<ServedProgram> program, const QString& path, const QString& name,
               const QString& serverText = QStringLiteral("velmora-link-test 1"));
  ~ServerThread();  // stops the server (its socket file goes) and joins the thread
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;

  LinkServer::StartState State() const { return state_; }
  const QString& Error() const { return error_; }
  // Runs `work` on the server's thread and waits for it.
  void Run(const std::function<void(LinkServer&)>& work);

 private:
  std::shared_ptr<ServedProgram> program_;
  std::unique_ptr<QThread> thread_;
  QObject* context_ = nullptr;  // lives on the thread
  LinkServer* server_ = nullptr;
  LinkServer::StartState state_ = LinkServer::StartState::Failed;
  QString error_;
};

}  // namespace velmora::cadlink
