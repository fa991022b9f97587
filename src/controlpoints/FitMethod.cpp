/*
 * Looks up the list text, term count and minimum point count of each FitMethod in a fixed table.
 */
#include "controlpoints/FitMethod.h"

#include <array>

namespace velmora {
namespace {

// The entries follow the enum values 1..5, so the index is the value minus 1. Bilinear comes last
// even though its 3 terms fall between Affine and Bisquared.
constexpr std::array<FitMethodInfo, kLastFitMethod> kMethods{{
    {FitMethod::Helmert, "przez podobieństwo (Helmert)", 0, 2},
    {FitMethod::Affine, "afiniczna (general affine)", 2, 3},
    {FitMethod::Bisquared, "wielomianowa 2 stopnia (bisquared)", 5, 6},
    {FitMethod::Bicubic, "wielomianowa 3 stopnia (bicubic)", 9, 10},
    {FitMethod::Bilinear, "dwuliniowa (bilinear)", 3, 4},
}};

}  // namespace

const FitMethodInfo& MethodInfo(FitMethod method) {
  // For example, Bicubic (4) gives index 3.
  return kMethods[static_cast<size_t>(static_cast<int>(method) - kFirstFitMethod)];
}

}  // namespace velmora
