#pragma once
// Transverse Mercator (Gauss–Krüger) mapping of an ellipsoid onto the plane
// through the conformal sphere, with 4-term Krüger series. Coordinates are the
// raw Gauss–Krüger plane (no scale factor, no false origin): u northing from
// the equator, v easting from the central meridian, metres.
#include "systems/Ellipsoids.h"

namespace velmora {

// (φ, Δλ) in radians -> (u, v). Krüger series, Karney 2011 eqs. 7-11.
void GaussKrugerForward(const EllipsoidConstants& ell, long double phi, long double deltaLambda,
                        long double& u, long double& v);

// (u, v) -> (φ, Δλ) in radians. Krüger series, Karney 2011 eqs. 11, 15.
void GaussKrugerInverse(const EllipsoidConstants& ell, long double u, long double v,
                        long double& phi, long double& deltaLambda);

}  // namespace velmora
