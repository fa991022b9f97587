#pragma once
// The point service of the main window (see common/PointServiceProtocol.h): a
// local socket only the user's own programs can reach. It answers with the
// current preparation and never prepares by itself. The desktop program runs
// it on a thread of its own (PointServiceThread), so it answers while the
// window's thread waits for a CAD program.
#include <QLocalServer>
#include <QString>
#include <atomic>
#include <functional>

#include "common/PointTransform.h"
#include "session/ServedTransformation.h"

namespace velmora {

class PointService : public QObject {
  Q_OBJECT
 public:
  using Transformer = std::function<TransformedPoint(double x, double y)>;
  using Answerer = std::function<ServedTransformation::Answer(double x, double y)>;

  // `inDegrees` tells whether the current preparation gives degrees.
  PointService(Transformer transform, std::function<bool()> inDegrees,
               QObject* parent = nullptr);
  // The point and its degree flag from one call (one preparation).
  explicit PointService(Answerer answer, QObject* parent = nullptr);
  ~PointService() override;

  // Listens under `name` (default PointServiceName()). A socket left behind by
  // a program that ended is replaced; one that answers is not. Returns the
  // error text, empty when listening.
  QString Start(const QString& name = {});
  QString FullServerName() const { return server_.fullServerName(); }
  int Answered() const { return answered_; }

 private:
  void Accept();
  void Serve(class QLocalSocket* socket);

  Answerer answer_;
  QLocalServer server_;
  std::atomic<int> answered_{0};
};

}  // namespace velmora
