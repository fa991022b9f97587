#pragma once
// What the transformation session needs from the control-point side: the
// first control point (for the extent window), the fit of a method to the
// point table, the fitted transformation and its summary. The control-point
// fit implements it (see TableControlPoints.h); tests use their own.
#include <string>

#include "common/PointTransform.h"

namespace velmora {

class UserDialogs;

class ControlPointTransformation {
 public:
  virtual ~ControlPointTransformation() = default;

  // Source coordinates of the first control point (row 1, "Xp" and "Yp",
  // read with ParseNumber: an empty cell reads 0).
  virtual void FirstControlPoint(double& X, double& Y) const = 0;

  // Fits `method` (1..5) to the table; shows its own warnings through
  // `dialogs`; false when there is no fit.
  virtual bool FitControlPoints(int method, bool hausbrandt, UserDialogs& dialogs) = 0;

  // The latest fit applied to (X, Y); ok false (and 0, 0) on a fault.
  virtual TransformedPoint ApplyFit(double X, double Y) const = 0;

  // The parameters of the latest fit as text, for the confirmations.
  virtual std::string FitSummary() const = 0;
};

}  // namespace velmora
