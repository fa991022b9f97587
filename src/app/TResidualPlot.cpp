/*
 * Turns control points into PlottedResidual values, computes how positions and residual vectors
 * map to pixels, paints them, and puts the plot in a window that can save it as PNG.
 * ComputeResidualPlotScale depends only on the points and an area size. TResidualPlot calls it
 * through Scale on each paint and for its caption, passing the widget size minus the margins and
 * the scale band, so the drawing follows resizes. Positions use one scale for both axes and
 * residuals a separate one; their ratio is the enlargement stated under the picture.
 */
#include "app/TResidualPlot.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/FileChooser.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/UserDialogs.h"

namespace velmora {

namespace {

// Pixels kept free around the drawing, and below it for the scale bar.
constexpr int kPlotMargin = 24;
constexpr int kScaleBandHeight = 28;
// The longest residual vector is drawn this share of the shorter side.
constexpr double kLongestVectorShare = 0.2;
// Radius of a point's circle, pixels.
constexpr double kPointRadius = 3;
// Round lengths: 1, 2 and 5 times a power of ten.
constexpr double kRoundSteps[] = {5, 2, 1};
// Decimals of the residual length on the scale bar, metres.
constexpr int kBarDecimals = 3;

// The file type offered to the file chooser when saving the picture.
constexpr const char* kPngFilter = "Obraz PNG (*.png)";

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// All zero for an empty point list.
struct Bounds {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// Starts from the first point, not from zero, so that a box lying entirely at negative or large
// coordinates is measured correctly.
Bounds BoundsOf(const std::vector<PlottedResidual>& points) {
  Bounds b;
  if (points.empty()) return b;
  b.xmin = b.xmax = points.front().x;
  b.ymin = b.ymax = points.front().y;
  for (const auto& p : points) {
    b.xmin = std::min(b.xmin, p.x);
    b.xmax = std::max(b.xmax, p.x);
    b.ymin = std::min(b.ymin, p.y);
    b.ymax = std::max(b.ymax, p.y);
  }
  return b;
}

}  // namespace

// Xp and Yp become the position and vX and vY the residual, each converted to double.
std::vector<PlottedResidual> ResidualsOf(const std::vector<ControlPoint>& points) {
  std::vector<PlottedResidual> plotted;
  plotted.reserve(points.size());
  for (const auto& p : points) {
    plotted.push_back({static_cast<double>(p.Xp), static_cast<double>(p.Yp),
                       static_cast<double>(p.vX), static_cast<double>(p.vY)});
  }
  return plotted;
}

// `value` must be positive, since log10 of zero is minus infinity. For example, value 0.0374 gives
// power 0.01; 5 × 0.01 is too large and 2 × 0.01 fits, giving 0.02. The 1e-12 tolerance keeps a
// value that is itself round, such as 0.05, from dropping to 0.02 through rounding error.
double RoundLengthBelow(double value) {
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  for (double step : kRoundSteps)
    if (step * power <= value * (1 + 1e-12)) return step * power;
  return power;
}

ResidualPlotScale ComputeResidualPlotScale(const std::vector<PlottedResidual>& points, int width,
                                           int height) {
  ResidualPlotScale scale;
  if (points.empty() || width <= 0 || height <= 0) return scale;
  const Bounds b = BoundsOf(points);
  const double spanX = b.xmax - b.xmin;  // drawn upwards
  const double spanY = b.ymax - b.ymin;  // drawn to the right
  const double side = std::min(width, height);
  // When all points coincide, pixelsPerMetre stays 0 and every point is drawn at the centre.
  if (spanX > 0 || spanY > 0) {
    scale.pixelsPerMetre = std::min(spanY > 0 ? width / spanY : INFINITY,
                                    spanX > 0 ? height / spanX : INFINITY);
  }
  for (const auto& p : points) scale.maxResidual = std::max(scale.maxResidual, std::hypot(p.vx, p.vy));
  // A zero or non-finite longest residual stops here, leaving the residual scale and the bar at 0
  // and keeping the position scale.
  if (!(scale.maxResidual > 0) || !std::isfinite(scale.maxResidual)) return scale;
  scale.residualPixelsPerMetre = kLongestVectorShare * side / scale.maxResidual;
  // Without a position scale the enlargement stays 0, and ScaleText then states the bar length
  // instead of an enlargement.
  if (scale.pixelsPerMetre > 0) scale.enlargement = scale.residualPixelsPerMetre / scale.pixelsPerMetre;
  scale.barMetres = RoundLengthBelow(scale.maxResidual);
  scale.barPixels = scale.barMetres * scale.residualPixelsPerMetre;
  return scale;
}

// ---------------------------------------------------------------- the plot

TResidualPlot::TResidualPlot(QWidget* parent) : QWidget(parent) {
  // The palette's window colour is set to white, and auto-fill paints it behind the plot.
  setMinimumSize(200, 160);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
}

void TResidualPlot::SetPoints(std::vector<PlottedResidual> points) {
  points_ = std::move(points);
  // Schedules a repaint, which recomputes the scale for the new points.
  update();
}

ResidualPlotScale TResidualPlot::Scale() const {
  return ComputeResidualPlotScale(points_, width() - 2 * kPlotMargin,
                                  height() - 2 * kPlotMargin - kScaleBandHeight);
}

// Checked in order: no points, then no residual at all, then residuals without a position scale
// (coinciding points), and otherwise the rounded enlargement.
QString TResidualPlot::ScaleText() const {
  const ResidualPlotScale s = Scale();
  if (points_.empty()) return Text("Brak punktów dostosowania");
  if (s.barMetres <= 0) return Text("Odchyłki równe zeru");
  if (s.enlargement <= 0)
    return Text("Odchyłka %1 m").arg(QString::fromStdString(FormatFixed(kBarDecimals, s.barMetres)));
  return Text("Odchyłki powiększone %1 razy")
      .arg(QString::fromStdString(FormatRounded(0, s.enlargement)));
}

void TResidualPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ResidualPlotScale s = Scale();
  const int areaWidth = width() - 2 * kPlotMargin;
  const int areaHeight = height() - 2 * kPlotMargin - kScaleBandHeight;
  const Bounds b = BoundsOf(points_);
  // X (northing) upwards, Y (easting) to the right, the points' box centred.
  const double centreX = (b.xmin + b.xmax) / 2, centreY = (b.ymin + b.ymax) / 2;
  const QPointF middle(kPlotMargin + areaWidth / 2.0, kPlotMargin + areaHeight / 2.0);
  // Maps metres to pixels around the centre of the points' box. The screen's y axis grows
  // downwards, so X is negated to point upwards.
  auto at = [&](double x, double y) {
    return middle + QPointF((y - centreY) * s.pixelsPerMetre, -(x - centreX) * s.pixelsPerMetre);
  };
  for (const auto& p : points_) {
    const QPointF point = at(p.x, p.y);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(point, kPointRadius, kPointRadius);
    // When no residual scale exists, only the circles are drawn.
    if (s.residualPixelsPerMetre > 0) {
      painter.setPen(QPen(Qt::red, 2));
      painter.drawLine(point, point + QPointF(p.vy * s.residualPixelsPerMetre,
                                              -p.vx * s.residualPixelsPerMetre));
    }
  }
  // The scale bar and the stated enlargement under the drawing.
  const int base = height() - kPlotMargin / 2 - kScaleBandHeight / 2;
  painter.setPen(QPen(Qt::black, 1));
  int textLeft = kPlotMargin;
  if (s.barPixels > 0) {
    painter.setPen(QPen(Qt::red, 2));
    painter.drawLine(QPointF(kPlotMargin, base), QPointF(kPlotMargin + s.barPixels, base));
    painter.setPen(QPen(Qt::black, 1));
    const QString bar = QString::fromStdString(FormatFixed(kBarDecimals, s.barMetres)) + " m";
    painter.drawText(QPointF(kPlotMargin, base - 4), bar);
    // The caption starts 12 pixels right of the bar's end, or at the margin when there is no bar.
    textLeft = kPlotMargin + static_cast<int>(s.barPixels) + 12;
  }
  painter.drawText(QPointF(textLeft, base + 4), ScaleText());
}

bool TResidualPlot::SavePng(const QString& fileName) {
  // grab renders the widget at its current size, so the saved picture matches what is shown.
  return grab().save(fileName, "PNG");
}

// ---------------------------------------------------------------- the window

TResidualPlotFrm::TResidualPlotFrm(QWidget* parent, UserDialogs& dialogs,
                                   std::function<FileChooser&()> chooser)
    : QDialog(parent), dialogs_(dialogs), chooser_(std::move(chooser)) {
  setObjectName("ResidualPlotFrm");
  setWindowTitle(Text("Odchyłki na punktach dostosowania"));
  // Not modal, so the fit summary stays usable while the plot is open.
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  plot_ = new TResidualPlot(this);
  plot_->setObjectName("ResidualPlot");
  layout->addWidget(plot_, 1);
  auto* buttons = new QHBoxLayout;
  auto* save = new QPushButton(Text("Zapisz PNG..."), this);
  save->setObjectName("BtnSavePlot");
  auto* close = new QPushButton(Text("Zamknij"), this);
  close->setObjectName("BtnClosePlot");
  buttons->addStretch(1);
  buttons->addWidget(save);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, [this] { SavePicture(); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void TResidualPlotFrm::SavePicture() {
  // The chooser function is called only when saving. An empty name means nothing was chosen.
  const QString file = chooser_().SaveFile(this, Text(kPngFilter), "png");
  if (file.isEmpty()) return;
  if (!plot_->SavePng(file))
    dialogs_.ShowError(ReplaceAll(TranslateMessage("PlotMsg1"), "%s", file.toStdString()));
}

}  // namespace velmora
