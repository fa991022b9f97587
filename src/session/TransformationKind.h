#pragma once
// The kind of transformation chosen on the main window ("Rodzaj
// transformacji"), as one code: 0 between coordinate systems, 1 to 5 the
// control-point methods.
namespace velmora {

inline constexpr int kKindBetweenSystems = 0;
inline constexpr int kKindHelmert = 1;
inline constexpr int kKindAffine = 2;
inline constexpr int kKindBisquared = 3;
inline constexpr int kKindBicubic = 4;
inline constexpr int kKindBilinear = 5;

inline constexpr bool IsValidKind(int kind) {
  return kind >= kKindBetweenSystems && kind <= kKindBilinear;
}

// Codes 1 to 5: fitted to the control points of the point table.
inline constexpr bool IsControlPointKind(int kind) {
  return kind >= kKindHelmert && kind <= kKindBilinear;
}

}  // namespace velmora
