/*
 * Paints the session's main entities by mapping drawing coordinates to the widget, with the view's
 * centre at the widget's middle and its height filling the widget's height. The wheel zooms about
 * the point under the cursor and a middle or right drag pans. WaitForInput runs a nested event
 * loop that ends when a left click (two for a selection window) or Cancel calls Finish.
 */
#include "DrawingView.h"

#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

namespace cadsim {
namespace {

constexpr double kWheelStep = 1.2;  // zoom factor of one wheel notch
constexpr double kToDegrees = 180.0 / std::numbers::pi;

}  // namespace

DrawingView::DrawingView(CadSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  setMouseTracking(true);
  setMinimumSize(320, 240);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(33, 40, 48));
  setPalette(p);
}

// Pixels per drawing unit; a non-positive view height counts as 1. Example: a 600-pixel-high
// widget showing a height of 150 gives 4.
double DrawingView::Scale() const {
  const ViewState& v = session_.View();
  return height() / (v.height > 0 ? v.height : 1.0);
}

QPointF DrawingView::ToDrawing(QPointF screen) const {
  const ViewState& v = session_.View();
  // Screen y grows downward and drawing y upward, so the y offset is subtracted. ToScreen is the
  // exact inverse of this mapping.
  return {v.centreX + (screen.x() - width() / 2.0) / Scale(), v.centreY - (screen.y() - height() / 2.0) / Scale()};
}

QPointF DrawingView::ToScreen(double x, double y) const {
  const ViewState& v = session_.View();
  return {width() / 2.0 + (x - v.centreX) * Scale(), height() / 2.0 - (y - v.centreY) * Scale()};
}

void DrawingView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(220, 220, 220), 0));
  const double scale = Scale();
  for (int index : session_.Document().MainEntities()) {
    const Entity& e = session_.Document().entities[index];
    const auto& p = e.points;
    if (p.empty()) continue;
    const QPointF first = ToScreen(p[0].x, p[0].y);
    if (e.type == "LINE" || e.type == "LWPOLYLINE") {
      QPainterPath path(first);
      for (std::size_t k = 1; k < p.size(); ++k) path.lineTo(ToScreen(p[k].x, p[k].y));
      if (e.closed) path.closeSubpath();
      painter.drawPath(path);
    } else if (e.type == "CIRCLE") {
      painter.drawEllipse(first, e.radius * scale, e.radius * scale);
    } else if (e.type == "ARC") {
      const QRectF box(first.x() - e.radius * scale, first.y() - e.radius * scale, 2 * e.radius * scale, 2 * e.radius * scale);
      // Qt takes angles in sixteenths of a degree, counter-clockwise like the drawing's radians. A
      // negative sweep is an arc crossing zero, so a full turn is added. Example: start 350°, end
      // 10° gives -340 + 360 = 20.
      double sweep = (e.endAngle - e.startAngle) * kToDegrees;
      if (sweep < 0) sweep += 360;
      painter.drawArc(box, static_cast<int>(e.startAngle * kToDegrees * 16), static_cast<int>(sweep * 16));
    } else if (e.type == "TEXT" || e.type == "MTEXT") {
      painter.save();
      painter.translate(first);
      // On screen y points down, so the drawing's counter-clockwise rotation is negated for the
      // painter.
      painter.rotate(-e.rotation * kToDegrees);
      QFont font = painter.font();
      font.setPixelSize(std::max(1, static_cast<int>(e.height * scale)));
      painter.setFont(font);
      painter.drawText(QPointF(0, 0), QString::fromStdString(e.text));
      painter.restore();
    } else if (e.type == "IMAGE" && p.size() >= 3) {
      const Vertex& o = p[0];
      const double w = e.imageWidth, h = e.imageHeight;
      QPolygonF frame;
      // The frame is the parallelogram from the insertion point along p[1] scaled by the image
      // width and along p[2] scaled by its height.
      frame << first << ToScreen(o.x + p[1].x * w, o.y + p[1].y * w)
            << ToScreen(o.x + p[1].x * w + p[2].x * h, o.y + p[1].y * w + p[2].y * h)
            << ToScreen(o.x + p[2].x * h, o.y + p[2].y * h);
      painter.drawPolygon(frame);
    } else {  // POINT, INSERT: a cross at the insertion point
      painter.drawLine(first + QPointF(-4, 0), first + QPointF(4, 0));
      painter.drawLine(first + QPointF(0, -4), first + QPointF(0, 4));
    }
  }
  if (firstCorner_) {
    painter.setPen(QPen(QColor(90, 200, 255), 0, Qt::DashLine));
    painter.drawRect(QRectF(*firstCorner_, cursor_).normalized());
  }
}

void DrawingView::wheelEvent(QWheelEvent* event) {
  const QPointF at = event->position();
  // The drawing point under the cursor is read before and after changing the view height, and the
  // centre is shifted by the difference, so that point stays under the cursor. A positive wheel
  // delta shrinks the height, which zooms in.
  const QPointF before = ToDrawing(at);
  ViewState& v = session_.View();
  v.height *= event->angleDelta().y() > 0 ? 1 / kWheelStep : kWheelStep;
  const QPointF after = ToDrawing(at);
  v.centreX += before.x() - after.x();
  v.centreY += before.y() - after.y();
  update();
}

void DrawingView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton) {
    panFrom_ = event->position();
    return;
  }
  // Left clicks do nothing unless WaitForInput is running.
  if (event->button() != Qt::LeftButton || !loop_) return;
  const QPointF at = ToDrawing(event->position());
  InputAnswer answer;
  answer.point = {at.x(), at.y(), 0};
  switch (request_) {
    case InputRequest::Point:
    case InputRequest::Corner: answer.kind = InputAnswer::Kind::Point; break;
    case InputRequest::Entity: answer.kind = InputAnswer::Kind::Entity; break;
    case InputRequest::Selection: {
      // The first click of a selection only records its screen corner. The second completes the
      // window, which picks only the entities whose extents lie wholly inside it; entities without
      // extents are never picked.
      if (!firstCorner_) {
        firstCorner_ = event->position();
        return;
      }
      const QPointF a = ToDrawing(*firstCorner_);
      firstCorner_.reset();
      answer.kind = InputAnswer::Kind::Select;
      const Drawing& d = session_.Document();
      for (int index : d.MainEntities()) {
        const auto box = d.ExtentsOf(d.entities[index].handle);
        if (box && box->min.x >= std::min(a.x(), at.x()) && box->max.x <= std::max(a.x(), at.x()) &&
            box->min.y >= std::min(a.y(), at.y()) && box->max.y <= std::max(a.y(), at.y())) {
          answer.handles.push_back(d.entities[index].handle);
        }
      }
      break;
    }
  }
  Finish(answer);
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
  cursor_ = event->position();
  // The pan start moves with each event, so each move pans by its own pixel delta, converted to
  // drawing units with y inverted.
  if (panFrom_) {
    const QPointF delta = event->position() - *panFrom_;
    panFrom_ = event->position();
    session_.View().centreX -= delta.x() / Scale();
    session_.View().centreY += delta.y() / Scale();
  }
  const QPointF at = ToDrawing(cursor_);
  emit positionChanged(at.x(), at.y());
  update();
}

void DrawingView::mouseReleaseEvent(QMouseEvent*) { panFrom_.reset(); }

std::optional<InputAnswer> DrawingView::WaitForInput(InputRequest request) {
  // Only one request at a time: a call made while another request waits returns nothing at once.
  if (loop_) return std::nullopt;
  QEventLoop loop;
  loop_ = &loop;
  request_ = request;
  answer_.reset();
  firstCorner_.reset();
  setCursor(Qt::CrossCursor);
  // Events keep arriving while this blocks. mousePressEvent or Cancel calls Finish, which stores
  // answer_ and quits this loop.
  loop.exec();
  loop_ = nullptr;
  unsetCursor();
  return std::move(answer_);
}

void DrawingView::Cancel() {
  firstCorner_.reset();
  // Outside a request, Cancel only drops a half-drawn selection window.
  if (loop_) Finish(std::nullopt);
}

void DrawingView::Finish(std::optional<InputAnswer> answer) {
  answer_ = std::move(answer);
  if (loop_) loop_->quit();
  update();
}

}  // namespace cadsim
