#pragma once
// The control-point side of a session on the program's point table: the
// control-point fit applied to the CalGrd table model.
#include "controlpoints/ControlPointFit.h"
#include "controlpoints/ZmGridModel.h"
#include "session/ControlPointTransformation.h"

namespace velmora {

class TableControlPoints : public ControlPointTransformation {
 public:
  // Both are used by reference and must outlive this object.
  TableControlPoints(ZmGridModel& table, ControlPointFit& fit) : table_(&table), fit_(&fit) {}

  StepResult FitControlPoints(int method, bool hausbrandt) override;
  ExtentWindow SourceBounds() const override { return fit_->SourceBounds(); }
  TransformedPoint ApplyFit(double X, double Y) const override;
  std::string FitSummary() const override;
  std::unique_ptr<ControlPointTransformation> Copy() const override;

 private:
  ZmGridModel* table_;
  ControlPointFit* fit_;
};

}  // namespace velmora
