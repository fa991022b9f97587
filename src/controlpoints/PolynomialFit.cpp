/*
 * Fits polynomial maps from source to target around the source centroid, using a constant plus up
 * to 9 terms per coordinate. ComputeCentroids gives the reduction point, and PolynomialTerms
 * evaluates the terms at reduced coordinates. SolveByNormalEquations (TMatrix inversion of HᵀH) or
 * SolveByHouseholder (scaled QR with a conditioning check) produces the coefficients.
 * ApplyPolynomial evaluates those coefficients, so it must receive centroid-reduced coordinates
 * and the same termCount used by the solver.
 */
#include "controlpoints/PolynomialFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "controlpoints/Matrix.h"

namespace velmora {

Centroids ComputeCentroids(std::span<const ControlPoint> points) {
  Centroids c;
  // With no points all centroids stay 0 and nothing is divided by zero.
  if (points.empty()) return c;
  for (const auto& p : points) {
    c.mXp += p.Xp;
    c.mYp += p.Yp;
    c.mXw += p.Xw;
    c.mYw += p.Yw;
  }
  const auto n = static_cast<long double>(points.size());
  c.mXp /= n;
  c.mYp /= n;
  c.mXw /= n;
  c.mYw /= n;
  return c;
}

TermValues PolynomialTerms(long double dX, long double dY) {
  // The terms come in the order 1, X, Y, XY, X², Y², X³, X²Y, XY², Y³. A method with K terms uses
  // the first K + 1: affine (K = 2) uses 1, dX, dY, and bilinear (K = 3) adds dX·dY.
  return {1, dX, dY, dX * dY, dX * dX, dY * dY, dX * dX * dX, dX * dX * dY, dX * dY * dY,
          dY * dY * dY};
}

void ApplyPolynomial(const PolynomialCoefficients& c, int termCount, long double dX,
                     long double dY, long double& xOut, long double& yOut) {
  const TermValues t = PolynomialTerms(dX, dY);
  long double x = c.a0, y = c.b0;
  // Terms beyond termCount are ignored, even if their coefficients are set.
  for (int k = 1; k <= termCount; ++k) {
    x += c.A[static_cast<size_t>(k)] * t[static_cast<size_t>(k)];
    y += c.B[static_cast<size_t>(k)] * t[static_cast<size_t>(k)];
  }
  xOut = x;
  yOut = y;
}

PolynomialSolution SolveByNormalEquations(std::span<const ControlPoint> points, int termCount,
                                          const Centroids& centroids) {
  const int n = static_cast<int>(points.size());
  const int columns = termCount + 1;
  TMatrix h(columns, n);
  TMatrix l(2, n);
  for (int i = 1; i <= n; ++i) {
    const ControlPoint& p = points[static_cast<size_t>(i - 1)];
    const TermValues t = PolynomialTerms(p.Xp - centroids.mXp, p.Yp - centroids.mYp);
    for (int k = 0; k <= termCount; ++k) {
      h.SetReal(k + 1, i, static_cast<double>(t[static_cast<size_t>(k)]));
    }
    // The observations are stored as centroid minus target, so the estimates below come out
    // negated.
    l.SetReal(1, i, static_cast<double>(centroids.mXw - p.Xw));
    l.SetReal(2, i, static_cast<double>(centroids.mYw - p.Yw));
  }
  // The normal matrix HᵀH has K + 1 columns and K + 1 rows.
  TMatrix normal = TransposedProduct(h, h);
  PolynomialSolution solution;
  // The coefficients below are filled whether or not inversion succeeded; ok reports whether every
  // pivot was non-zero.
  solution.ok = normal.InvertMatrix();
  // (HᵀH)⁻¹Hᵀ has n columns × (K + 1) rows. Multiplying it by l (2 columns × n rows) gives p with
  // column 1 for X and column 2 for Y, and row k + 1 for term k.
  const TMatrix p = Product(ProductWithTranspose(normal, h), l);
  auto& c = solution.coefficients;
  // This undoes the negated observations: a0 = mXw − p(1,1).
  c.a0 = centroids.mXw - p.Real(1, 1);
  c.b0 = centroids.mYw - p.Real(2, 1);
  for (int k = 1; k <= termCount; ++k) {
    c.A[static_cast<size_t>(k)] = -p.Real(1, k + 1);
    c.B[static_cast<size_t>(k)] = -p.Real(2, k + 1);
  }
  return solution;
}

PolynomialSolution SolveByHouseholder(std::span<const ControlPoint> points, int termCount,
                                      const Centroids& centroids, long double coordinateStep) {
  PolynomialSolution solution;
  const size_t n = points.size();
  const size_t m = static_cast<size_t>(termCount) + 1;
  // With fewer points than unknowns the system is underdetermined, and ok stays false.
  if (n < m) return solution;

  // Scale of each coordinate: the largest distance from the centroid.
  long double scaleX = 0, scaleY = 0;
  for (const auto& p : points) {
    scaleX = std::max(scaleX, std::fabs(p.Xp - centroids.mXp));
    scaleY = std::max(scaleY, std::fabs(p.Yp - centroids.mYp));
  }
  // If every point shares one coordinate, a scale of 1 avoids dividing by zero.
  if (scaleX == 0) scaleX = 1;
  if (scaleY == 0) scaleY = 1;

  // Column-major design matrix and the two observation columns.
  std::vector<std::vector<long double>> a(m, std::vector<long double>(n));
  std::vector<std::vector<long double>> b(2, std::vector<long double>(n));
  for (size_t i = 0; i < n; ++i) {
    const ControlPoint& p = points[i];
    const TermValues t =
        PolynomialTerms((p.Xp - centroids.mXp) / scaleX, (p.Yp - centroids.mYp) / scaleY);
    for (size_t k = 0; k < m; ++k) a[k][i] = t[k];
    // Here the observations are target minus centroid, so no negation is needed later.
    b[0][i] = p.Xw - centroids.mXw;
    b[1][i] = p.Yw - centroids.mYw;
  }
  // Each column is scaled to unit length. An all-zero column keeps the norm 1, and its diagonal
  // later becomes 0.
  std::vector<long double> columnNorm(m, 1);
  for (size_t k = 0; k < m; ++k) {
    long double sum = 0;
    for (long double value : a[k]) sum += value * value;
    if (sum > 0) {
      columnNorm[k] = std::sqrt(sum);
      for (long double& value : a[k]) value /= columnNorm[k];
    }
  }

  // Householder QR: a becomes R above the diagonal; b becomes Qᵀb.
  std::vector<long double> diagonal(m, 0);
  for (size_t j = 0; j < m; ++j) {
    long double norm = 0;
    for (size_t i = j; i < n; ++i) norm += a[j][i] * a[j][i];
    norm = std::sqrt(norm);
    // A zero column below the diagonal leaves the diagonal at 0, which makes the condition ratio 0
    // and rejects the fit.
    if (norm == 0) continue;
    // Giving alpha the opposite sign to a[j][j] avoids cancellation in v[0] = a[j][j] − alpha.
    const long double alpha = a[j][j] > 0 ? -norm : norm;
    std::vector<long double> v(a[j].begin() + static_cast<long>(j), a[j].end());
    v[0] -= alpha;
    long double vv = 0;
    for (long double value : v) vv += value * value;
    diagonal[j] = alpha;
    if (vv == 0) continue;
    auto reflect = [&](std::vector<long double>& column) {
      long double dot = 0;
      for (size_t i = j; i < n; ++i) dot += v[i - j] * column[i];
      const long double factor = 2 * dot / vv;
      for (size_t i = j; i < n; ++i) column[i] -= factor * v[i - j];
    };
    for (size_t k = j + 1; k < m; ++k) reflect(a[k]);
    reflect(b[0]);
    reflect(b[1]);
    // After the reflection, column j holds alpha on the diagonal. The entries below it are not
    // stored and never read.
    a[j][j] = alpha;
  }
  long double largest = 0, smallest = std::numeric_limits<long double>::infinity();
  for (long double d : diagonal) {
    largest = std::max(largest, std::fabs(d));
    smallest = std::min(smallest, std::fabs(d));
  }
  // The ratio is the smallest over the largest |R| diagonal value, and 0 if any diagonal value is
  // 0.
  solution.conditionRatio = largest > 0 ? smallest / largest : 0;
  // This converts the ratio into coordinate units using the smaller spread, so it can be compared
  // with the coordinate step.
  solution.weakestSpread = solution.conditionRatio * std::min(scaleX, scaleY);
  // The !(>=) form also rejects NaN. When the check fails, the function returns with ok false and
  // no coefficients.
  if (!(solution.conditionRatio >= kSingularConditionRatio) ||
      !(solution.weakestSpread >= kDeterminedSpreadSteps * coordinateStep)) {
    return solution;
  }

  // Back-substitution, then back to the unscaled terms.
  std::array<std::vector<long double>, 2> x{std::vector<long double>(m), std::vector<long double>(m)};
  for (size_t r = 0; r < 2; ++r) {
    // k runs from m − 1 down to 0.
    for (size_t k = m; k-- > 0;) {
      long double sum = b[r][k];
      for (size_t j = k + 1; j < m; ++j) sum -= a[j][k] * x[r][j];
      x[r][k] = sum / diagonal[k];
    }
  }
  auto& c = solution.coefficients;
  // This undoes the column normalisation and adds back the target centroid removed from b.
  c.a0 = centroids.mXw + x[0][0] / columnNorm[0];
  c.b0 = centroids.mYw + x[1][0] / columnNorm[0];
  for (size_t k = 1; k < m; ++k) {
    // Term k was built from dX/scaleX and dY/scaleY, so its coefficient is divided by
    // scaleX^p·scaleY^q. For example, the dX² term with scaleX = 100 is divided by
    // columnNorm·10000.
    const long double termScale = columnNorm[k] * std::pow(scaleX, kTermPowers[k].ofX) *
                                  std::pow(scaleY, kTermPowers[k].ofY);
    c.A[k] = x[0][k] / termScale;
    c.B[k] = x[1][k] / termScale;
  }
  solution.ok = true;
  return solution;
}

}  // namespace velmora
