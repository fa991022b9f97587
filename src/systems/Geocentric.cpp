#include "systems/Geocentric.h"

#include <cmath>

namespace velmora {
namespace {

// Prime-vertical radius of curvature N(φ).
long double PrimeVerticalRadius(long double a, long double e2, long double sinPhi) {
  return a / std::sqrt(1.0L - e2 * sinPhi * sinPhi);
}

}  // namespace

void GeodeticToGeocentric(long double a, long double e, long double phi, long double lambda,
                          long double h, long double& x, long double& y, long double& z) {
  const long double e2 = e * e;
  const long double sinPhi = std::sin(phi);
  const long double cosPhi = std::cos(phi);
  const long double n = PrimeVerticalRadius(a, e2, sinPhi);
  x = (n + h) * cosPhi * std::cos(lambda);
  y = (n + h) * cosPhi * std::sin(lambda);
  z = (n * (1.0L - e2) + h) * sinPhi;
}

void GeocentricToGeodetic(long double a, long double e, long double x, long double y,
                          long double z, long double& phi, long double& lambda, long double& h) {
  const long double e2 = e * e;
  lambda = std::atan2(y, x);
  const long double p = std::sqrt(x * x + y * y);
  phi = std::atan2(z, p);
  h = p / std::cos(phi) - PrimeVerticalRadius(a, e2, std::sin(phi));
  for (int pass = 0; pass < kMaxGeocentricPasses; ++pass) {
    const long double sinPhi = std::sin(phi);
    const long double n = PrimeVerticalRadius(a, e2, sinPhi);
    const long double phiNew = std::atan2(z + e2 * n * sinPhi, p);
    const long double hNew = p / std::cos(phiNew) - n;
    const bool converged =
        std::fabs(phiNew - phi) < kLatitudeTolerance && std::fabs(hNew - h) < kHeightTolerance;
    phi = phiNew;
    h = hNew;
    if (converged) break;
  }
}

}  // namespace velmora
