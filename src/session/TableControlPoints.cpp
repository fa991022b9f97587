/*
 * Puts the control-point fit of the point table behind ControlPointTransformation. The table and
 * the fit are held by pointer, so each fit or application uses their state at that moment. Copy
 * takes the fit's current parameters into a FrozenFit, which cannot be refitted.
 */
#include "session/TableControlPoints.h"

#include "session/TransformationKind.h"

namespace velmora {
namespace {

// A fit taken out of the table: applies the parameters it was copied with.
class FrozenFit : public ControlPointTransformation {
 public:
  // OnFitted is cleared so that the copy calls back nothing the live fit notifies.
  explicit FrozenFit(const ControlPointFit& fit) : fit_(fit) { fit_.OnFitted = nullptr; }

  StepResult FitControlPoints(int, bool) override { return StepResult{}; }
  ExtentWindow SourceBounds() const override { return fit_.SourceBounds(); }
  TransformedPoint ApplyFit(double X, double Y) const override {
    if (!fit_.IsValid()) return TransformedPoint{};
    return fit_.ApplyFit(X, Y);
  }
  std::string FitSummary() const override { return fit_.FitSummary(); }
  std::unique_ptr<ControlPointTransformation> Copy() const override {
    return std::make_unique<FrozenFit>(fit_);
  }

 private:
  ControlPointFit fit_;
};

}  // namespace

// Code 0 or an unknown code gives a default result without fitting.
StepResult TableControlPoints::FitControlPoints(int method, bool hausbrandt) {
  const auto fitMethod = FitMethodOfKind(method);
  if (!fitMethod) return StepResult{};
  return fit_->Fit(*table_, *fitMethod, hausbrandt);
}

TransformedPoint TableControlPoints::ApplyFit(double X, double Y) const {
  if (!fit_->IsValid()) return TransformedPoint{};
  return fit_->ApplyFit(X, Y);
}

std::string TableControlPoints::FitSummary() const { return fit_->FitSummary(); }

std::unique_ptr<ControlPointTransformation> TableControlPoints::Copy() const {
  return std::make_unique<FrozenFit>(*fit_);
}

}  // namespace velmora
