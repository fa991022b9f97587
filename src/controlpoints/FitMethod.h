#pragma once
// The five control-point methods: their index (the transformation kind code),
// their text in the method list, how many polynomial terms they use and how
// many control points they need at least.
#include <optional>
#include <string>

namespace velmora {

enum class FitMethod : int {
  Helmert = 1,
  Affine = 2,
  Bisquared = 3,
  Bicubic = 4,
  Bilinear = 5,
};

inline constexpr int kFirstFitMethod = 1;
inline constexpr int kLastFitMethod = 5;
// Polynomial terms t1..t9 besides the constant.
inline constexpr int kMaxPolynomialTerms = 9;

struct FitMethodInfo {
  FitMethod method;
  const char* listText;  // the entry of the method list
  int termCount;         // K: terms t1..tK besides the constant (0 for Helmert)
  int minimumPoints;
};

const FitMethodInfo& MethodInfo(FitMethod method);

}  // namespace velmora
