#pragma once
// Geodetic (latitude, longitude, height) <-> geocentric Cartesian coordinates
// on an ellipsoid given by a and e. Angles in radians, lengths in metres.
#include "systems/GaussKruger.h"

namespace velmora {

void GeodeticToGeocentric(long double a, long double e, const Latitude& phi, long double lambda,
                          long double h, long double& x, long double& y, long double& z);

// Fixed-point iteration on the latitude; stops on the first pass where the
// latitude moves less than kLatitudeTolerance and the height less than
// kHeightTolerance, or after kMaxGeocentricPasses passes (non-finite input
// never converges and ends with a non-finite result).
inline constexpr long double kLatitudeTolerance = 1e-8L;  // radians
inline constexpr long double kHeightTolerance = 1e-4L;    // metres
inline constexpr int kMaxGeocentricPasses = 100;

void GeocentricToGeodetic(long double a, long double e, long double x, long double y, long double z,
                          Latitude& phi, long double& lambda, long double& h);

}  // namespace velmora
