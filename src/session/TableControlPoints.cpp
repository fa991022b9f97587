#include "session/TableControlPoints.h"

#include "common/Numbers.h"
#include "controlpoints/ControlPointTable.h"
#include "controlpoints/FitMethod.h"

namespace velmora {
namespace {

// The first data row of the table (row 0 is the header).
constexpr int kFirstDataRow = 1;

}  // namespace

void TableControlPoints::FirstControlPoint(double& X, double& Y) const {
  X = static_cast<double>(ParseNumber(table_->Cell(kColXp, kFirstDataRow)));
  Y = static_cast<double>(ParseNumber(table_->Cell(kColYp, kFirstDataRow)));
}

bool TableControlPoints::FitControlPoints(int method, bool hausbrandt, UserDialogs& dialogs) {
  const auto fitMethod = FitMethodFromKind(method);
  if (!fitMethod) return false;
  return fit_->FitControlPoints(*table_, *fitMethod, hausbrandt, dialogs);
}

TransformedPoint TableControlPoints::ApplyFit(double X, double Y) const {
  if (!fit_->IsValid()) return TransformedPoint{};
  return fit_->ApplyFit(X, Y);
}

std::string TableControlPoints::FitSummary() const { return fit_->FitSummary(); }

}  // namespace velmora
