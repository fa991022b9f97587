#pragma once
// The point service on a thread of its own, answering from the workspace's
// served preparation: it answers while the window's thread is busy, for
// example while a drawing run waits for the CAD program whose macro asks for
// the points.
#include <QString>
#include <QThread>

#include "session/ServedTransformation.h"

namespace velmora {

class PointService;

class PointServiceThread {
 public:
  explicit PointServiceThread(ServedTransformation& served);
  ~PointServiceThread();
  PointServiceThread(const PointServiceThread&) = delete;
  PointServiceThread& operator=(const PointServiceThread&) = delete;

  // Listens under `name` (default PointServiceName()); the error text, empty
  // when listening.
  QString Start(const QString& name = {});
  PointService* Service() const { return service_; }

 private:
  QThread thread_;
  PointService* service_ = nullptr;  // lives on thread_
};

}  // namespace velmora
