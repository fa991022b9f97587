/*
 * Maps Gauss-Krüger and stereographic plane coordinates to geodetic degrees and back with every
 * step in long double, so the program's faster chain can be compared against it point by point.
 * Chain calls Inverse on the source system, optionally moves the point through geocentric
 * coordinates into the target frame, then calls Forward on the target. Inverse and Forward wrap
 * the Krüger series, KrugerInverse and KrugerForward, with the false offsets, the scale factor and
 * the optional stereographic step. IterateGeodetic recovers latitude and height from geocentric
 * coordinates by fixed-point iteration.
 */
#pragma once
// The projection formulas written out term by term, every elementary function
// in extended precision: the yardstick for the faster evaluation the program
// uses (Clenshaw sums, angle identities, double-precision elementary
// functions), which must stay within 0.01 mm of it.
#include <cmath>
#include <numbers>

#include "systems/BuiltInSystems.h"
#include "systems/Geocentric.h"
#include "systems/Stereographic.h"

namespace velmora::test::literal {

constexpr long double kPi = std::numbers::pi_v<long double>;
// Radians per degree: angles in radians are divided by it to give degrees.
constexpr long double kDegree = kPi / 180.0L;
constexpr long double kLogarithmBase = 2.71828182846L;

// Takes phi and deltaLambda in radians. Example: on the central meridian deltaLambda = 0, so s =
// 0, η′ = 0, ξ′ = χ and v = 0, while u = A·(χ + Σ α_j sin 2jχ).
inline void KrugerForward(const EllipsoidConstants& ell, long double phi, long double deltaLambda,
                          long double& u, long double& v) {
  const long double e = ell.e;
  const long double eSinPhi = e * std::sin(phi);
  // Conformal latitude χ.
  const long double chi =
      2.0L * std::atan(std::tan(kPi / 4.0L + phi / 2.0L) *
                       std::pow((1.0L - eSinPhi) / (1.0L + eSinPhi), e / 2.0L)) -
      kPi / 2.0L;
  const long double sinChi = std::sin(chi);
  const long double cosChi = std::cos(chi);
  // Spherical transverse Mercator on the conformal sphere.
  const long double xiPrime = std::atan(sinChi / (cosChi * std::cos(deltaLambda)));
  const long double s = cosChi * std::sin(deltaLambda);
  // η′ is half the log of (1 + s)/(1 − s), scaled by the log of kLogarithmBase. The ratio is
  // finite only while |s| < 1.
  const long double etaPrime = 0.5L * std::log((1.0L + s) / (1.0L - s)) / std::log(kLogarithmBase);
  // Krüger series to the ellipsoid.
  long double xi = xiPrime;
  long double eta = etaPrime;
  for (int j = 1; j <= kKrugerTerms; ++j) {
    const long double k = 2.0L * j;
    xi += ell.alpha[j - 1] * std::sin(k * xiPrime) * std::cosh(k * etaPrime);
    eta += ell.alpha[j - 1] * std::cos(k * xiPrime) * std::sinh(k * etaPrime);
  }
  u = ell.A * xi;
  v = ell.A * eta;
}

inline void KrugerInverse(const EllipsoidConstants& ell, long double u, long double v,
                          long double& phi, long double& deltaLambda) {
  // Undoes the A scaling of KrugerForward, then the β series maps the ellipsoid's ξ, η back to the
  // conformal sphere's ξ′, η′.
  const long double xi = u / ell.A;
  const long double eta = v / ell.A;
  long double xiPrime = xi;
  long double etaPrime = eta;
  for (int j = 1; j <= kKrugerTerms; ++j) {
    const long double k = 2.0L * j;
    xiPrime += ell.beta[j - 1] * std::sin(k * xi) * std::cosh(k * eta);
    etaPrime += ell.beta[j - 1] * std::cos(k * xi) * std::sinh(k * eta);
  }
  // Gudermannian of η′.
  const long double g = 2.0L * std::atan(std::exp(etaPrime)) - kPi / 2.0L;
  // With η = 0, g = 0 and χ = ξ′; the δ series then turns the conformal latitude χ into the
  // geodetic latitude.
  const long double chi = std::asin(std::cos(g) * std::sin(xiPrime));
  phi = chi;
  for (int j = 1; j <= kKrugerTerms; ++j) {
    phi += ell.delta[j - 1] * std::sin(2.0L * j * chi);
  }
  deltaLambda = std::atan(std::tan(g) / std::cos(xiPrime));
}

// Radius of curvature in the prime vertical, N = a / √(1 − e² sin²φ); on the equator it equals a.
inline long double PrimeVerticalRadius(long double a, long double e2, long double sinPhi) {
  return a / std::sqrt(1.0L - e2 * sinPhi * sinPhi);
}

// Starts from the spherical guess atan2(z, p). Each pass recomputes φ and h from the previous φ.
// It stops when both changes fall under their tolerances or after kMaxGeocentricPasses passes. The
// last computed values are kept either way.
inline void IterateGeodetic(long double a, long double e, long double x, long double y,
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

// X is reduced by the false northing and Y by the false easting, both divided by the scale factor.
// Latitude comes out in degrees and longitude is CentralMeridian plus the offset in degrees.
inline void Inverse(const BuiltInParameters& system, long double X, long double Y,
                    long double& latitude, long double& longitude) {
  long double u = (X - system.FalseNorthing) / system.ScaleFactor;
  long double v = (Y - system.FalseEasting) / system.ScaleFactor;
  if (system.Stereographic) {
    GaussKrugerFromStereographic(system.SphereRadius, system.CentreNorthing, u, v);
  }
  long double phi = 0, deltaLambda = 0;
  KrugerInverse(system.Ellipsoid, u, v, phi, deltaLambda);
  latitude = phi / kDegree;
  longitude = system.CentralMeridian + deltaLambda / kDegree;
}

inline void Forward(const BuiltInParameters& system, long double latitude, long double longitude,
                    long double& X, long double& Y) {
  long double u = 0, v = 0;
  KrugerForward(system.Ellipsoid, latitude * kDegree,
                (longitude - system.CentralMeridian) * kDegree, u, v);
  // Stereographic step on a sphere of radius SphereRadius around CentreNorthing. At the centre, p
  // = q = 0 and d = 2, so u = v = 0 before the false offsets.
  if (system.Stereographic) {
    const long double p = (u - system.CentreNorthing) / system.SphereRadius;
    const long double q = v / system.SphereRadius;
    const long double d = std::cos(p) + std::cosh(q);
    u = 2.0L * system.SphereRadius * std::sin(p) / d;
    v = 2.0L * system.SphereRadius * std::sinh(q) / d;
  }
  X = u * system.ScaleFactor + system.FalseNorthing;
  Y = v * system.ScaleFactor + system.FalseEasting;
}

// The chain without the 1965 corrections.
inline void Chain(const BuiltInParameters& source, const BuiltInParameters& target, double& X,
                  double& Y) {
  long double latitude = 0, longitude = 0;
  Inverse(source, X, Y, latitude, longitude);
  // Both ends are expected to share one frame unless the frames differ. Otherwise the point goes
  // to geocentric coordinates at zero height on the source ellipsoid, is shifted, and is read back
  // on the target ellipsoid, dropping the height.
  if (source.Frame != target.Frame) {
    long double gx = 0, gy = 0, gz = 0;
    const long double a = source.Ellipsoid.a, e2 = source.Ellipsoid.e * source.Ellipsoid.e;
    const long double phi = latitude * kDegree, lambda = longitude * kDegree;
    const long double n = PrimeVerticalRadius(a, e2, std::sin(phi));
    gx = n * std::cos(phi) * std::cos(lambda);
    gy = n * std::cos(phi) * std::sin(lambda);
    gz = n * (1.0L - e2) * std::sin(phi);
    ShiftFrame(source.Frame, target.Frame, gx, gy, gz);
    long double phiT = 0, lambdaT = 0, height = 0;
    IterateGeodetic(target.Ellipsoid.a, target.Ellipsoid.e, gx, gy, gz, phiT, lambdaT, height);
    latitude = phiT / kDegree;
    longitude = lambdaT / kDegree;
  }
  long double x = 0, y = 0;
  Forward(target, latitude, longitude, x, y);
  // Only here is the result rounded to double, so every intermediate step keeps extended
  // precision.
  X = static_cast<double>(x);
  Y = static_cast<double>(y);
}

}  // namespace velmora::test::literal
