/*
 * Keeps a LinkServer on its own QThread; constructor, destructor and Run each hand work to that
 * thread as a blocking queued call, so the server is touched only on its thread while the caller
 * waits.
 */
#include "cadlink/ServerThread.h"

#include <QThread>

namespace velmora::cadlink {

ServerThread::ServerThread(std::shared_ptr<ServedProgram> program, const QString& path,
                           const QString& name, const QString& serverText)
    : program_(std::move(program)), thread_(std::make_unique<QThread>()) {
  thread_->start();
  context_ = new QObject;
  context_->moveToThread(thread_.get());
  QMetaObject::invokeMethod(
      context_,
      [&] {
        server_ = new LinkServer(*program_, serverText, context_);
        state_ = server_->StartAt(path, name);
        error_ = server_->Error();
      },
      Qt::BlockingQueuedConnection);
}

ServerThread::~ServerThread() {
  QMetaObject::invokeMethod(
      context_,
      [this] {
        delete context_;  // the server with it
        context_ = nullptr;
        server_ = nullptr;
      },
      Qt::BlockingQueuedConnection);
  // The thread is stopped only after the context, and the server with it, is deleted on that
  // thread.
  thread_->quit();
  thread_->wait();
}

void ServerThread::Run(const std::function<void(LinkServer&)>& work) {
  QMetaObject::invokeMethod(context_, [&] { work(*server_); }, Qt::BlockingQueuedConnection);
}

}  // namespace velmora::cadlink
