/*
 * Converts a point between the Gauss–Krüger plane and a zone's stereographic plane, in place on u
 * and v. The forward map evaluates 2R·tan(w/2R) exactly through a complex half-angle identity; the
 * reverse map sums a truncated series.
 */
#include "systems/Stereographic.h"

#include <cmath>

namespace velmora {

void StereographicFromGaussKruger(long double radius, long double centreNorthing, long double& u,
                                  long double& v) {
  // tan((p + iq)/2) = (sin p + i·sinh q) / (cos p + cosh q).
  const long double p = (u - centreNorthing) / radius;
  const long double q = v / radius;
  // d is zero only when q = 0 and cos p = −1, that is |u − x0| = πR; at the zone centre p = q = 0,
  // d = 2 and both results are 0.
  const long double d = std::cos(p) + std::cosh(q);
  u = 2.0L * radius * std::sin(p) / d;
  v = 2.0L * radius * std::sinh(q) / d;
}

void GaussKrugerFromStereographic(long double radius, long double centreNorthing, long double& u,
                                  long double& v) {
  // Powers of R, u and v are computed once because the series below reuses them up to the 6th
  // power.
  const long double r2 = radius * radius;
  const long double r4 = r2 * r2;
  const long double r6 = r4 * r2;
  const long double u2 = u * u;
  const long double v2 = v * v;
  // The series gives w relative to the centre, so the centre northing is added back only in the
  // real part.
  const long double uNew = centreNorthing + u - u2 * u / (12.0L * r2) + u * v2 / (4.0L * r2);
  const long double vNew = v - u2 * v / (4.0L * r2) + v2 * v / (12.0L * r2) +
                           u2 * u2 * v / (16.0L * r4) - u2 * v2 * v / (8.0L * r4) +
                           v2 * v2 * v / (80.0L * r4) - u2 * u2 * u2 * v / (64.0L * r6);
  u = uNew;
  v = vNew;
}

}  // namespace velmora
