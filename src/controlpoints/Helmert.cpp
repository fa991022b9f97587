/*
 * Fits a plane similarity transform (rotation, one scale, shift) by least squares. Source and
 * target coordinates are reduced to their centroids, and the sums d, u and v give U and V.
 * ApplyHelmert then maps every source point, and the residuals are written back into the points.
 * SummarizeResiduals turns them into root-mean-square errors.
 */
#include "controlpoints/Helmert.h"

#include <cmath>
#include <numbers>

namespace velmora {

ResidualSummary SummarizeResiduals(std::span<const ControlPoint> points) {
  ResidualSummary summary;
  // With no points all three errors stay 0 and nothing is divided by zero.
  if (points.empty()) return summary;
  long double sumX = 0, sumY = 0;
  for (const auto& p : points) {
    sumX += p.vX * p.vX;
    sumY += p.vY * p.vY;
  }
  const auto n = static_cast<long double>(points.size());
  // This is the root mean square. For example, vX of 3 and −1 on two points gives sqrt(10/2).
  summary.mx = std::sqrt(sumX / n);
  summary.my = std::sqrt(sumY / n);
  summary.mt = std::sqrt((sumX + sumY) / n);
  return summary;
}

// Similarity by least squares on centred coordinates (Helmert 1872).
HelmertResult FitHelmert(std::span<ControlPoint> points) {
  HelmertResult fit;
  // A single point fixes no rotation or scale. The fit returns with ok false and the residuals
  // unchanged.
  if (points.size() < 2) return fit;
  const auto n = static_cast<long double>(points.size());
  long double sXp = 0, sYp = 0, sXw = 0, sYw = 0;
  for (const auto& p : points) {
    sXp += p.Xp;
    sYp += p.Yp;
    sXw += p.Xw;
    sYw += p.Yw;
  }
  fit.mXp = sXp / n;
  fit.mYp = sYp / n;
  fit.a0 = sXw / n;
  fit.b0 = sYw / n;
  long double d = 0, u = 0, v = 0;
  for (const auto& p : points) {
    const long double dXp = p.Xp - fit.mXp, dYp = p.Yp - fit.mYp;
    const long double dXw = p.Xw - fit.a0, dYw = p.Yw - fit.b0;
    d += dXp * dXp + dYp * dYp;
    u += dXp * dYw - dYp * dXw;
    v += dXp * dXw + dYp * dYw;
  }
  // The !(d > 0) form also rejects a NaN sum.
  if (!(d > 0)) return fit;  // every source point in one place
  fit.U = u / d;
  fit.V = v / d;
  // For example, U = 0, V = 2 gives scale 2 and angle 0°, and U = V = 1 gives scale √2 and angle
  // 45°.
  fit.Scale = std::sqrt(fit.U * fit.U + fit.V * fit.V);
  // The arguments are in the order atan2(U, V) because U = m·sin α and V = m·cos α.
  fit.Angle = std::atan2(fit.U, fit.V) * 180 / std::numbers::pi_v<long double>;
  for (auto& p : points) {
    long double x = 0, y = 0;
    ApplyHelmert(fit, p.Xp, p.Yp, x, y);
    p.vX = p.Xw - x;
    p.vY = p.Yw - y;
  }
  fit.accuracy = SummarizeResiduals(points);
  fit.ok = true;
  return fit;
}

void ApplyHelmert(const HelmertResult& fit, long double x, long double y, long double& xOut,
                  long double& yOut) {
  const long double dX = x - fit.mXp, dY = y - fit.mYp;
  xOut = fit.a0 + fit.V * dX - fit.U * dY;
  yOut = fit.b0 + fit.U * dX + fit.V * dY;
}

}  // namespace velmora
