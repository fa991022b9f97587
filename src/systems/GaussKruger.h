#pragma once
// Transverse Mercator (Gauss–Krüger) mapping of an ellipsoid onto the plane
// through the conformal sphere, with 4-term Krüger series. Coordinates are the
// raw Gauss–Krüger plane (no scale factor, no false origin): u northing from
// the equator, v easting from the central meridian, metres.
#include "systems/Ellipsoids.h"

namespace velmora {

// A latitude in radians with its sine and cosine, handed from step to step
// so that the next step need not evaluate them again.
struct Latitude {
  long double radians = 0;
  double sin = 0;
  double cos = 1;
};
Latitude MakeLatitude(long double radians);

// (φ, Δλ) in radians -> (u, v). Krüger series, Karney 2011 eqs. 7-11.
void GaussKrugerForward(const EllipsoidConstants& ell, const Latitude& phi, long double deltaLambda,
                        long double& u, long double& v);

// (u, v) -> (φ, Δλ) in radians. Krüger series, Karney 2011 eqs. 11, 15.
void GaussKrugerInverse(const EllipsoidConstants& ell, long double u, long double v, Latitude& phi,
                        long double& deltaLambda);

}  // namespace velmora
