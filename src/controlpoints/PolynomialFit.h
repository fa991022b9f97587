#pragma once
// Least-squares fit of X' and Y', separately, on the polynomial terms
// 1, t1..tK of the source coordinates reduced to their centroid:
// t1 = dX, t2 = dY, t3 = dX·dY, t4 = dX², t5 = dY², t6 = dX³, t7 = dX²·dY,
// t8 = dX·dY², t9 = dY³.
#include <array>
#include <span>

#include "controlpoints/ControlPoint.h"
#include "controlpoints/FitMethod.h"

namespace velmora {

using TermValues = std::array<long double, kMaxPolynomialTerms + 1>;  // [0] is the constant 1

struct PolynomialCoefficients {
  long double a0 = 0, b0 = 0;
  TermValues A{}, B{};  // A[k], B[k] for k = 1..K; [0] unused
};

// Where the fit is centred: the source and target centroids.
struct Centroids {
  long double mXp = 0, mYp = 0, mXw = 0, mYw = 0;
};

Centroids ComputeCentroids(std::span<const ControlPoint> points);

// Powers of dX and dY in t1..t9.
struct TermPowers {
  int ofX;
  int ofY;
};
inline constexpr std::array<TermPowers, kMaxPolynomialTerms + 1> kTermPowers{{
    {0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {0, 2}, {3, 0}, {2, 1}, {1, 2}, {0, 3},
}};

TermValues PolynomialTerms(long double dX, long double dY);

// X' = a0 + Σ A[k]·tk, Y' = b0 + Σ B[k]·tk for k = 1..termCount.
void ApplyPolynomial(const PolynomialCoefficients& c, int termCount, long double dX,
                     long double dY, long double& xOut, long double& yOut);

struct PolynomialSolution {
  bool ok = false;
  PolynomialCoefficients coefficients;
  // Householder only: smallest over largest diagonal element of R for unit
  // columns; near 0 means the points do not determine the terms.
  long double conditionRatio = 0;
  // Householder only: conditionRatio times the smaller extent of the points
  // (coordinate units): how far the points depart from a degenerate layout in
  // the direction they determine worst.
  long double weakestSpread = 0;
};

// Below this condition ratio the system is singular in any units.
inline constexpr long double kSingularConditionRatio = 1e-9L;
// Coordinates in the table carry 3 decimals (or more); a layout whose weakest
// spread is below five steps of the coordinates' last decimal is set by their
// rounding, not by the points (collinear points, points on a circle for the
// polynomials).
inline constexpr long double kTableCoordinateStep = 0.001L;
inline constexpr long double kDeterminedSpreadSteps = 5;
inline constexpr long double kSmallestDeterminedSpread =
    kDeterminedSpreadSteps * kTableCoordinateStep;

// The classic solution: normal equations HᵀH built and inverted with TMatrix in
// double precision on centred, unscaled terms; ok is false when the inversion
// met a zero pivot.
PolynomialSolution SolveByNormalEquations(std::span<const ControlPoint> points, int termCount,
                                          const Centroids& centroids);

// The numerically sound solution of the same problem: the terms are scaled to
// the extent of the points and each column to unit length, the design matrix is
// reduced by Householder reflections in extended precision (Golub & Van Loan
// 2013, alg. 5.3.2) and the coefficients are scaled back to the terms above.
// ok is false when conditionRatio is below kSingularConditionRatio or
// weakestSpread below kDeterminedSpreadSteps times `coordinateStep`, the step
// of the last decimal of the source coordinates.
PolynomialSolution SolveByHouseholder(std::span<const ControlPoint> points, int termCount,
                                      const Centroids& centroids,
                                      long double coordinateStep = kTableCoordinateStep);

}  // namespace velmora
