#pragma once
// What the transformation session needs from the control-point side: the fit
// of a method to the point table, where the points of the fit lie, the fitted
// transformation and its summary. The control-point fit implements it (see
// TableControlPoints.h); tests use their own.
#include <memory>
#include <string>

#include "common/PointTransform.h"
#include "common/UserMessage.h"

namespace velmora {

class ControlPointTransformation {
 public:
  virtual ~ControlPointTransformation() = default;

  // Fits `method` (1..5) to the table; its warnings come back in the result;
  // not ok when there is no fit.
  virtual StepResult FitControlPoints(int method, bool hausbrandt) = 0;

  // The smallest box holding the source coordinates of the control points
  // the latest fit used.
  virtual ExtentWindow SourceBounds() const = 0;

  // The latest fit applied to (X, Y); ok false (and 0, 0) on a fault.
  virtual TransformedPoint ApplyFit(double X, double Y) const = 0;

  // The parameters of the latest fit as text, for the confirmations.
  virtual std::string FitSummary() const = 0;

  // The latest fit on its own, unchanged by later fits of this one.
  virtual std::unique_ptr<ControlPointTransformation> Copy() const = 0;
};

}  // namespace velmora
