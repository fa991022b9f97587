#pragma once
// Plane and space helpers of the drawing code.
#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora {

struct PolarPoint {
  long double x;
  long double y;
};

// Euclidean distances in extended precision.
inline long double Distance2D(long double x1, long double y1, long double x2, long double y2) {
  return std::hypot(x2 - x1, y2 - y1);
}
inline long double Distance3D(long double x1, long double y1, long double z1, long double x2,
                              long double y2, long double z2) {
  return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1));
}
// The planar distance in double precision.
inline double Distance2DDouble(double x1, double y1, double x2, double y2) {
  return std::hypot(x2 - x1, y2 - y1);
}

// (radius·cos angle, radius·sin angle); the angle in radians.
inline PolarPoint PolarToXY(long double radius, long double angle) {
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

// The angle of the direction (dx, dy) in radians, -pi..pi (two-argument arc tangent).
inline long double AngleOf(long double dx, long double dy) { return std::atan2(dy, dx); }

// The floating remainder of value / modulus; with `positive` a negative
// remainder has the modulus added, so it lies in [0, modulus).
inline long double PositiveMod(bool positive, long double value, long double modulus) {
  long double r = std::fmod(value, modulus);
  if (positive && r < 0) r += modulus;
  return r;
}

// Reverses the order of a list in place.
template <typename T>
void ReverseList(std::vector<T>& list) {
  std::reverse(list.begin(), list.end());
}

}  // namespace velmora
