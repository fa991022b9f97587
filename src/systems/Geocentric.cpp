#include "systems/Geocentric.h"

#include <cmath>

namespace velmora {
namespace {

// Prime-vertical radius of curvature N(φ).
long double PrimeVerticalRadius(long double a, long double e2, long double sinPhi) {
  return a / std::sqrt(1.0L - e2 * sinPhi * sinPhi);
}

}  // namespace

void GeodeticToGeocentric(long double a, long double e, const Latitude& phi, long double lambda,
                          long double h, long double& x, long double& y, long double& z) {
  const long double e2 = e * e;
  const long double sinPhi = phi.sin;
  const long double cosPhi = phi.cos;
  // Elementary functions in double precision: a nanometre at the Earth's radius.
  const long double sinLambda = std::sin(static_cast<double>(lambda));
  const long double cosLambda = std::cos(static_cast<double>(lambda));
  const long double n = PrimeVerticalRadius(a, e2, sinPhi);
  x = (n + h) * cosPhi * cosLambda;
  y = (n + h) * cosPhi * sinLambda;
  z = (n * (1.0L - e2) + h) * sinPhi;
}

// Fixed-point iteration φ ← atan2(Z + e²·N(φ)·sinφ, p), h = p/cosφ − N, carried
// on sinφ and cosφ: for φ = atan2(y, p) they are y/ρ and p/ρ with
// ρ = √(y² + p²), and p/cosφ = ρ. The latitude step |φ_new − φ| is read as
// |sin(φ_new − φ)|, equal to it far below the tolerance. Double precision
// (a nanometre at the Earth's radius) is ample for a 0.1 mm tolerance.
void GeocentricToGeodetic(long double a, long double e, long double xIn, long double yIn,
                          long double zIn, Latitude& phi, long double& lambda, long double& h) {
  const double x = static_cast<double>(xIn);
  const double y = static_cast<double>(yIn);
  const double z = static_cast<double>(zIn);
  const double a2 = static_cast<double>(a);
  const double e2 = static_cast<double>(e * e);
  const double latitudeTolerance = static_cast<double>(kLatitudeTolerance);
  const double heightTolerance = static_cast<double>(kHeightTolerance);
  auto primeVertical = [&](double sinPhi) { return a2 / std::sqrt(1.0 - e2 * sinPhi * sinPhi); };
  lambda = std::atan2(y, x);
  const double p = std::sqrt(x * x + y * y);
  double numerator = z;  // φ = atan2(numerator, p)
  double rho = std::sqrt(z * z + p * p);
  double sinPhi = z / rho;
  double cosPhi = p / rho;
  double height = rho - primeVertical(sinPhi);
  for (int pass = 0; pass < kMaxGeocentricPasses; ++pass) {
    const double n = primeVertical(sinPhi);
    numerator = z + e2 * n * sinPhi;
    rho = std::sqrt(numerator * numerator + p * p);
    const double sinNew = numerator / rho;
    const double cosNew = p / rho;
    const double hNew = rho - n;
    const double phiStep = sinNew * cosPhi - cosNew * sinPhi;
    const bool converged =
        std::fabs(phiStep) < latitudeTolerance && std::fabs(hNew - height) < heightTolerance;
    sinPhi = sinNew;
    cosPhi = cosNew;
    height = hNew;
    if (converged) break;
  }
  phi.radians = std::atan2(numerator, p);
  phi.sin = sinPhi;
  phi.cos = cosPhi;
  h = height;
}

}  // namespace velmora
