#pragma once
// The kind of transformation chosen on the main window ("Rodzaj
// transformacji"), as one code: 0 between coordinate systems, 1 to 5 the
// control-point methods. The table below is the one place that joins a code,
// its method and the method's name on the command line.
#include <array>
#include <optional>
#include <string_view>

#include "controlpoints/FitMethod.h"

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

struct ControlPointKind {
  int code;                     // 1..5
  FitMethod method;             // the fit of that code
  std::string_view methodName;  // METHOD of the command line
};

inline constexpr std::array<ControlPointKind, 5> kControlPointKinds{{
    {kKindHelmert, FitMethod::Helmert, "helmert"},
    {kKindAffine, FitMethod::Affine, "affine"},
    {kKindBisquared, FitMethod::Bisquared, "bisquared"},
    {kKindBicubic, FitMethod::Bicubic, "bicubic"},
    {kKindBilinear, FitMethod::Bilinear, "bilinear"},
}};

// The fit method of a kind code; nothing for code 0 or a code outside 0..5.
inline constexpr std::optional<FitMethod> FitMethodOfKind(int code) {
  for (const ControlPointKind& kind : kControlPointKinds)
    if (kind.code == code) return kind.method;
  return std::nullopt;
}

// The kind code (1..5) of a method name; nothing for an unknown name.
inline constexpr std::optional<int> KindOfMethodName(std::string_view name) {
  for (const ControlPointKind& kind : kControlPointKinds)
    if (kind.methodName == name) return kind.code;
  return std::nullopt;
}

}  // namespace velmora
