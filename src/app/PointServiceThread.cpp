#include "app/PointServiceThread.h"

#include "app/PointService.h"

namespace velmora {

PointServiceThread::PointServiceThread(ServedTransformation& served) {
  thread_.setObjectName(QStringLiteral("velmora-points"));
  service_ = new PointService([&served](double x, double y) { return served.Transform(x, y); });
  service_->moveToThread(&thread_);
  // The service and its sockets end on their own thread, as it stops.
  QObject::connect(&thread_, &QThread::finished, service_, &QObject::deleteLater);
  thread_.start();
}

PointServiceThread::~PointServiceThread() {
  thread_.quit();
  thread_.wait();
}

QString PointServiceThread::Start(const QString& name) {
  QString error;
  QMetaObject::invokeMethod(service_, [&] { error = service_->Start(name); }, Qt::BlockingQueuedConnection);
  return error;
}

}  // namespace velmora
