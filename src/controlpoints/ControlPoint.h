#pragma once
// One control point: source and target coordinates of the same point, and
// the residuals of the fit at it.
#include <span>

namespace velmora {

// The most control points a fit takes.
inline constexpr int kMaxControlPoints = 30000;

struct ControlPoint {
  long double Xp = 0, Yp = 0;  // source
  long double Xw = 0, Yw = 0;  // target
  long double vX = 0, vY = 0;  // residuals: target minus fitted
};

// Root mean squares of the residuals, dividing by the number of points.
struct ResidualSummary {
  long double mx = 0, my = 0, mt = 0;
};

ResidualSummary SummarizeResiduals(std::span<const ControlPoint> points);

}  // namespace velmora
