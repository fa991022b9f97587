#pragma once
// The residual plot beside the fit summary: every control point the fit used
// at its source position (X up, Y to the right) with its residual vector drawn
// enlarged by a stated factor, and a scale bar for the residuals. It can be
// saved as a PNG picture.
#include <QDialog>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "controlpoints/ControlPoint.h"

namespace velmora {

class FileChooser;
class UserDialogs;

// One control point as plotted: source position and residual, metres.
struct PlottedResidual {
  double x = 0, y = 0;    // X northing, Y easting
  double vx = 0, vy = 0;  // residual in X and in Y
};

std::vector<PlottedResidual> ResidualsOf(const std::vector<ControlPoint>& points);

// How a plot of `width` x `height` pixels (inside its margin) draws its points.
struct ResidualPlotScale {
  double pixelsPerMetre = 0;          // positions
  double residualPixelsPerMetre = 0;  // residual vectors
  double enlargement = 0;             // residualPixelsPerMetre / pixelsPerMetre
  double barMetres = 0;               // residual length the scale bar stands for (0: none)
  double barPixels = 0;
  double maxResidual = 0;             // the longest residual vector, metres
};

// The positions fill the area; the longest residual vector is drawn a fifth of
// its shorter side long; the bar stands for a round length (1, 2 or 5 times a
// power of ten) not above the longest residual.
ResidualPlotScale ComputeResidualPlotScale(const std::vector<PlottedResidual>& points, int width,
                                           int height);

// A round length: the largest 1, 2 or 5 times a power of ten not above `value` (> 0).
double RoundLengthBelow(double value);

class TResidualPlot : public QWidget {
  Q_OBJECT
 public:
  explicit TResidualPlot(QWidget* parent = nullptr);
  void SetPoints(std::vector<PlottedResidual> points);
  const std::vector<PlottedResidual>& Points() const { return points_; }
  // The scale of the picture as it is drawn now.
  ResidualPlotScale Scale() const;
  // The caption under the picture ("Odchyłki powiększone 2000 razy" and the like).
  QString ScaleText() const;
  bool SavePng(const QString& fileName);
  QSize sizeHint() const override { return {420, 360}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<PlottedResidual> points_;
};

// The window holding the plot, shown beside the fit summary (not modal).
class TResidualPlotFrm : public QDialog {
  Q_OBJECT
 public:
  TResidualPlotFrm(QWidget* parent, UserDialogs& dialogs, std::function<FileChooser&()> chooser);
  TResidualPlot* Plot() const { return plot_; }
  // "Zapisz PNG...": asks for the file and saves the picture.
  void SavePicture();

 private:
  UserDialogs& dialogs_;
  std::function<FileChooser&()> chooser_;
  TResidualPlot* plot_;
};

}  // namespace velmora
