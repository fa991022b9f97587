#pragma once
// The point service of the main window (see common/PointServiceProtocol.h): a
// local socket only the user's own programs can reach. It answers with the
// current preparation and never prepares by itself.
#include <QLocalServer>
#include <QString>
#include <functional>

#include "common/PointTransform.h"

namespace velmora {

class PointService : public QObject {
  Q_OBJECT
 public:
  using Transformer = std::function<TransformedPoint(double x, double y)>;

  // `inDegrees` tells whether the current preparation gives degrees.
  PointService(Transformer transform, std::function<bool()> inDegrees,
               QObject* parent = nullptr);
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

  Transformer transform_;
  std::function<bool()> inDegrees_;
  QLocalServer server_;
  int answered_ = 0;
};

}  // namespace velmora
