#pragma once
// The drawing on screen: entities drawn from the session's drawing, the wheel
// zooms about the cursor, the middle or right button pans, and while the
// session asks for input a left click gives a drawing point (two clicks a
// selection window). Escape cancels the request.
#include <QPointF>
#include <QWidget>
#include <optional>

#include "CadSession.h"

class QEventLoop;

namespace cadsim {

class DrawingView : public QWidget {
  Q_OBJECT
 public:
  DrawingView(CadSession& session, QWidget* parent = nullptr);

  // Runs a nested event loop until the user clicks or cancels; nothing when
  // cancelled or when another request is already waiting.
  std::optional<InputAnswer> WaitForInput(InputRequest request);
  bool Waiting() const { return loop_ != nullptr; }
  void Cancel();

  QPointF ToDrawing(QPointF screen) const;
  QPointF ToScreen(double x, double y) const;

 signals:
  void positionChanged(double x, double y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Finish(std::optional<InputAnswer> answer);
  double Scale() const;

  CadSession& session_;
  QEventLoop* loop_ = nullptr;
  InputRequest request_ = InputRequest::Point;
  std::optional<InputAnswer> answer_;
  std::optional<QPointF> firstCorner_;
  std::optional<QPointF> panFrom_;
  QPointF cursor_;
};

}  // namespace cadsim
