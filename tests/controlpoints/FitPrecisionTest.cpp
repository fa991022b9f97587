// How well the polynomial fits are solved: the classic normal equations
// (centred, unscaled terms, double precision) and the program's Householder
// solution, each against an independent reference (scaled normal equations
// solved by Gauss elimination in 113-bit binary128 arithmetic), on realistic
// control-point sets: a known polynomial plus noise over 1, 10 and 50 km.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "common/Numbers.h"
#include "support/ScriptedDialogs.h"
#include "controlpoints/ControlPointFit.h"
#include "controlpoints/ControlPointTable.h"
#include "controlpoints/Helmert.h"
#include "controlpoints/PolynomialFit.h"

namespace velmora {
namespace {

using Quad = __float128;

// Absolute value for binary128 by a plain sign test, used in the pivot search and for the scale
// factors.
Quad Abs(Quad value) { return value < 0 ? -value : value; }

// Fitted transformation in binary128. a0 and b0 are the target values at the source centroid (mXp,
// mYp). A[k] and B[k] multiply the k-th term of the centred, unscaled source offsets. Index 0 of A
// and B stays zero because the constant lives in a0 and b0.
struct Reference {
  Quad a0, b0;
  std::array<Quad, kMaxPolynomialTerms + 1> A{}, B{};
  Quad mXp, mYp;
};

// Least squares through scaled normal equations in binary128.
Reference SolveReference(const std::vector<ControlPoint>& points, int termCount) {
  // m counts the constant plus termCount terms. The points must be spread in both X and Y, or sx
  // or sy below ends up zero and the scaling divides by it.
  const size_t n = points.size(), m = static_cast<size_t>(termCount) + 1;
  Reference r{};
  Quad mXw = 0, mYw = 0;
  for (const auto& p : points) {
    r.mXp += p.Xp;
    r.mYp += p.Yp;
    mXw += p.Xw;
    mYw += p.Yw;
  }
  r.mXp /= n; r.mYp /= n; mXw /= n; mYw /= n;
  // sx and sy are the largest distances from the centroid, so every scaled u and v lies in [-1, 1]
  // and the normal matrix keeps entries of similar size whatever the extent.
  Quad sx = 0, sy = 0;
  for (const auto& p : points) {
    sx = std::max(sx, Abs((Quad)p.Xp - r.mXp));
    sy = std::max(sy, Abs((Quad)p.Yp - r.mYp));
  }
  // Augmented matrix: m columns of the Gram matrix of the terms, then one right-hand column for
  // the centred target X and one for the centred target Y, so both coordinates are solved in one
  // elimination.
  std::vector<std::vector<Quad>> nm(m, std::vector<Quad>(m + 2, 0));
  for (const auto& p : points) {
    const Quad u = ((Quad)p.Xp - r.mXp) / sx, v = ((Quad)p.Yp - r.mYp) / sy;
    // The term order must match kTermPowers, because the rescaling below reads the powers of u and
    // v for term k from that table.
    const std::array<Quad, 10> t = {1, u, v, u * v, u * u, v * v, u * u * u, u * u * v, u * v * v,
                                    v * v * v};
    for (size_t i = 0; i < m; ++i) {
      for (size_t j = 0; j < m; ++j) nm[i][j] += t[i] * t[j];
      nm[i][m] += t[i] * ((Quad)p.Xw - mXw);
      nm[i][m + 1] += t[i] * ((Quad)p.Yw - mYw);
    }
  }
  // Each pivot column is eliminated in every other row, not only the rows below. The matrix
  // therefore ends diagonal, and each unknown is read off its own row without back substitution.
  for (size_t i = 0; i < m; ++i) {  // Gauss elimination with partial pivoting
    size_t pivot = i;
    for (size_t k = i + 1; k < m; ++k) {
      if (Abs(nm[k][i]) > Abs(nm[pivot][i])) pivot = k;
    }
    std::swap(nm[i], nm[pivot]);
    for (size_t k = 0; k < m; ++k) {
      if (k == i) continue;
      const Quad f = nm[k][i] / nm[i][i];
      // Columns left of i are already zero in row i, so the update can start at column i.
      for (size_t j = i; j < m + 2; ++j) nm[k][j] -= f * nm[i][j];
    }
  }
  // Row 0 gives the constant of the centred fit. Adding back the target means turns it into the
  // target value at the source centroid.
  r.a0 = mXw + nm[0][m] / nm[0][0];
  r.b0 = mYw + nm[0][m + 1] / nm[0][0];
  // Undoes the scaling: a term u^a·v^b equals the unscaled term divided by sx^a·sy^b, so its
  // coefficient is divided by the same factor. With sx = 500 m, a u² coefficient of 2 becomes 2 /
  // 250000 = 8e-6.
  for (size_t k = 1; k < m; ++k) {
    Quad scale = 1;
    for (int i = 0; i < kTermPowers[k].ofX; ++i) scale *= sx;
    for (int i = 0; i < kTermPowers[k].ofY; ++i) scale *= sy;
    r.A[k] = nm[k][m] / nm[k][k] / scale;
    r.B[k] = nm[k][m + 1] / nm[k][k] / scale;
  }
  return r;
}

// Evaluates the reference at (x, y) with the same term order, on offsets from the reference's own
// centroid, summing terms 1 to termCount onto a0 and b0.
void ApplyReference(const Reference& r, int termCount, double x, double y, Quad& xo, Quad& yo) {
  const Quad dx = (Quad)x - r.mXp, dy = (Quad)y - r.mYp;
  const std::array<Quad, 10> t = {1, dx, dy, dx * dy, dx * dx, dy * dy, dx * dx * dx,
                                  dx * dx * dy, dx * dy * dy, dy * dy * dy};
  xo = r.a0;
  yo = r.b0;
  for (int k = 1; k <= termCount; ++k) {
    xo += r.A[static_cast<size_t>(k)] * t[static_cast<size_t>(k)];
    yo += r.B[static_cast<size_t>(k)] * t[static_cast<size_t>(k)];
  }
}

// Control points over a square of `extent` metres in the "2000" zone 7: the
// target is a similarity plus, for each degree d of the method, about 1 m of
// distortion at the edge, plus uniform noise of ±1 cm; coordinates in mm.
// `aspect` < 1 squeezes the area across: a strip of extent × aspect·extent.
std::vector<ControlPoint> MakePoints(int termCount, double extent, int count, unsigned seed,
                                     double aspect = 1) {
  // A fixed seed gives the same points on every run. Per point the draws come in the order dx, dy,
  // X noise, Y noise, so changing that order changes every set.
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> spread(-extent / 2, extent / 2), noise(-0.01, 0.01);
  const long double half = extent / 2;
  std::vector<ControlPoint> points;
  for (int i = 0; i < count; ++i) {
    // Only dy is multiplied by aspect, so a strip is narrow in Y and keeps the full extent in X.
    const long double dx = spread(random), dy = aspect * spread(random);
    // Terms of offsets divided by half the extent, so at the edge of the area each term is at most
    // 1 in size.
    const TermValues t = PolynomialTerms(dx / half, dy / half);
    // Similarity part: target origin at (5500000, 7400000), scale close to 1 and a small rotation,
    // with 0.9998 on the diagonal and ±0.0123 across.
    long double xw = 5500000 + 0.9998L * dx - 0.0123L * dy, yw = 7400000 + 0.0123L * dx + 0.9998L * dy;
    // Terms 1 and 2 are left to the similarity, so a termCount below 3, as in the Helmert test,
    // gives a pure similarity. From term 3 on, term k adds up to 1/k m in X and takes up to 0.7/k
    // m from Y at the edge; for term 4 that is 0.25 m and 0.175 m.
    for (int k = 3; k <= termCount; ++k) {
      xw += 1.0L * t[static_cast<size_t>(k)] / k;
      yw -= 0.7L * t[static_cast<size_t>(k)] / k;
    }
    // Rounds to whole millimetres after the noise is added.
    auto mm = [](long double v) { return std::round(v * 1000) / 1000; };
    points.push_back({mm(5600000 + dx), mm(7500000 + dy), mm(xw + noise(random)),
                      mm(yw + noise(random)), 0, 0});
  }
  return points;
}

// Largest distance, in metres, between a solution and the reference over the
// control points and a 9 × 9 grid across the area.
double LargestDeviation(const PolynomialSolution& s, const Reference& r, int termCount,
                        const std::vector<ControlPoint>& points, double extent, double aspect) {
  // The solution is evaluated on offsets from the program's centroids and the reference on offsets
  // from its own, so both give absolute target coordinates that can be compared directly.
  const Centroids c = ComputeCentroids(points);
  std::vector<std::pair<double, double>> places;
  for (const auto& p : points) places.emplace_back(p.Xp, p.Yp);
  // The 9 × 9 grid spans the whole area edge to edge, in steps of extent/8 in X and
  // aspect·extent/8 in Y.
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j)
      places.emplace_back(5600000 - extent / 2 + extent * i / 8,
                          7500000 + aspect * (-extent / 2 + extent * j / 8));
  double largest = 0;
  for (auto [x, y] : places) {
    long double xs = 0, ys = 0;
    ApplyPolynomial(s.coefficients, termCount, x - c.mXp, y - c.mYp, xs, ys);
    Quad xr = 0, yr = 0;
    ApplyReference(r, termCount, x, y, xr, yr);
    // Subtracts in binary128 before narrowing to double, so the tiny differences between
    // coordinates near 5.5e6 m keep all their digits.
    const double dx = static_cast<double>((Quad)xs - xr), dy = static_cast<double>((Quad)ys - yr);
    largest = std::max(largest, std::hypot(dx, dy));
  }
  return largest;
}

// Pairs each polynomial method with the name printed in the tables and in failure messages.
struct MethodCase {
  FitMethod method;
  const char* name;
};
constexpr MethodCase kPolynomialMethods[] = {{FitMethod::Affine, "affine"},
                                             {FitMethod::Bilinear, "bilinear"},
                                             {FitMethod::Bisquared, "bisquared"},
                                             {FitMethod::Bicubic, "bicubic"}};
constexpr double kExtents[] = {1000, 10000, 50000};
constexpr int kCounts[] = {10, 20, 50};
constexpr double kAspects[] = {1, 0.1};  // a square area and a 10:1 strip
// Number of random sets per combination; seeds run from 1 to kSeeds.
constexpr unsigned kSeeds = 20;
constexpr double kStableTolerance = 1e-5;  // 0.01 mm

// Prints, for each method, area shape, extent and point count, the worst deviation over all seeds
// for both solvers and the smallest condition ratio. Only the Householder result is checked
// against kStableTolerance; the normal-equation column is only reported.
TEST(FitPrecision, NormalEquationsAgainstHouseholder) {
  std::printf("%-10s %6s %8s %4s %22s %22s %12s\n", "method", "area", "extent", "n",
              "normal eq. worst [mm]", "Householder worst [mm]", "min cond");
  for (const auto& mc : kPolynomialMethods) {
    const int k = MethodInfo(mc.method).termCount;
    for (double aspect : kAspects) {
    for (double extent : kExtents) {
      for (int count : kCounts) {
        // Combinations with fewer points than the method's minimum are skipped rather than
        // expected to fail.
        if (count < MethodInfo(mc.method).minimumPoints) continue;
        double worstNormal = 0, worstStable = 0;
        // Starts at 1, so a printed 1 means no set had a lower ratio.
        long double smallestRatio = 1;
        for (unsigned seed = 1; seed <= kSeeds; ++seed) {
          const auto points = MakePoints(k, extent, count, seed, aspect);
          const Reference reference = SolveReference(points, k);
          const Centroids c = ComputeCentroids(points);
          const PolynomialSolution normal = SolveByNormalEquations(points, k, c);
          const PolynomialSolution stable = SolveByHouseholder(points, k, c);
          // Random, well-spread sets must never be judged singular.
          ASSERT_TRUE(stable.ok) << mc.name << " " << extent << " " << count;
          smallestRatio = std::min(smallestRatio, stable.conditionRatio);
          worstNormal = std::max(worstNormal, LargestDeviation(normal, reference, k, points, extent, aspect));
          worstStable = std::max(worstStable, LargestDeviation(stable, reference, k, points, extent, aspect));
        }
        std::printf("%-10s %6s %6.0f km %4d %22.3g %22.3g %12.2Lg\n", mc.name,
                    aspect == 1 ? "square" : "strip", extent / 1000, count,
                    worstNormal * 1000, worstStable * 1000, smallestRatio);
        EXPECT_LT(worstStable, kStableTolerance) << mc.name << " " << extent << " " << count;
      }
    }
    }
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Condition ratios of degenerate sets, next to those of the random sets above:
// where the singularity limit lies between them.
TEST(FitPrecision, DegenerateSetsFallBelowTheSingularityLimit) {
  // Builds control points rounded to millimetres whose target is the source shifted by +1 m in X
  // and −1 m in Y, so only the geometry of the places matters.
  auto pointsOf = [](const std::vector<std::pair<double, double>>& places) {
    std::vector<ControlPoint> points;
    for (auto [x, y] : places) {
      auto mm = [](double v) { return std::round(v * 1000) / 1000; };
      points.push_back({mm(x), mm(y), mm(x) + 1, mm(y) - 1, 0, 0});
    }
    return points;
  };
  struct Case {
    const char* name;
    FitMethod method;
    std::vector<std::pair<double, double>> places;
  };
  std::vector<Case> cases;
  // Twelve points on circles of three radii, starting 0.1 rad off the axes. On a circle u² + v² is
  // the same for every point, so any term set holding u², v² and a constant is dependent, up to
  // the millimetre rounding.
  for (double radius : {50.0, 500.0, 5000.0}) {
    std::vector<std::pair<double, double>> circle;
    for (int i = 0; i < 12; ++i) {
      const double a = i * 2 * std::numbers::pi / 12 + 0.1;
      circle.emplace_back(5600000 + radius * std::cos(a), 7500000 + radius * std::sin(a));
    }
    const char* name = radius < 100 ? "circle r=50 m" : radius < 1000 ? "circle r=500 m" : "circle r=5 km";
    cases.push_back({name, FitMethod::Bisquared, circle});
    cases.push_back({name, FitMethod::Bicubic, circle});
  }
  // Twelve evenly spaced points on a straight line in the direction (0.6, 0.8), from 100 m to 50
  // km long. Along a line v is a fixed multiple of u, so even the affine terms are dependent.
  for (double length : {100.0, 10000.0, 50000.0}) {
    std::vector<std::pair<double, double>> line;
    for (int i = 0; i < 12; ++i) line.emplace_back(5600000 + length * i / 11 * 0.6, 7500000 + length * i / 11 * 0.8);
    // Each line is tried with every polynomial method; the name is chosen by length: under 1 km,
    // under 20 km, or longer.
    for (const auto& mc : kPolynomialMethods) cases.push_back({length < 1000 ? "line 100 m" : length < 20000 ? "line 10 km" : "line 50 km",
                       mc.method, line});
  }
  std::printf("%-20s %-36s %12s %16s\n", "set", "method", "cond", "weakest [m]");
  for (const auto& c : cases) {
    const auto points = pointsOf(c.places);
    const int k = MethodInfo(c.method).termCount;
    const PolynomialSolution s = SolveByHouseholder(points, k, ComputeCentroids(points));
    std::printf("%-20s %-36s %12.2Lg %16.2Lg\n", c.name, MethodInfo(c.method).listText,
                s.conditionRatio, s.weakestSpread);
    // Every degenerate set must be judged singular. The printed ratios show how far below the
    // random sets of the first test they fall.
    EXPECT_FALSE(s.ok) << c.name << " " << MethodInfo(c.method).listText;
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Writes the points into a new table from MakeCalGrd as fixed-point text with the given decimals.
// Data rows start at 1, and row 0 is left as MakeCalGrd creates it.
ZmGridModel TableOf(const std::vector<ControlPoint>& points, int decimals) {
  ZmGridModel table = MakeCalGrd();
  table.SetRowCount(static_cast<int>(points.size()) + 1);
  for (size_t i = 0; i < points.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    table.SetCell(kColXp, row, FormatFixed(decimals, static_cast<double>(points[i].Xp)));
    table.SetCell(kColYp, row, FormatFixed(decimals, static_cast<double>(points[i].Yp)));
    table.SetCell(kColXw, row, FormatFixed(decimals, static_cast<double>(points[i].Xw)));
    table.SetCell(kColYw, row, FormatFixed(decimals, static_cast<double>(points[i].Yw)));
  }
  return table;
}

// Each method fitted through the table matches the independent solution on
// noisy points everywhere in the area.
TEST(FitPrecision, FitThroughTheTableMatchesTheReference) {
  for (const auto& mc : kPolynomialMethods) {
    const int k = MethodInfo(mc.method).termCount;
    for (double extent : kExtents) {
      const auto points = MakePoints(k, extent, 25, 7);
      // Three decimals match the millimetre rounding in MakePoints, so the table fit and
      // SolveReference work from the same values.
      ZmGridModel table = TableOf(points, 3);
      ScriptedDialogs dialogs;
      ControlPointFit fit;
      ASSERT_TRUE(fit.FitControlPoints(table, mc.method, false, dialogs)) << mc.name;
      const Reference reference = SolveReference(points, k);
      // A 5 × 5 grid over the square, edges included, compared to 1e-5 m, that is 0.01 mm.
      for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
          const double x = 5600000 - extent / 2 + extent * i / 4;
          const double y = 7500000 - extent / 2 + extent * j / 4;
          const TransformedPoint p = fit.ApplyFit(x, y);
          Quad xr = 0, yr = 0;
          ApplyReference(reference, k, x, y, xr, yr);
          EXPECT_NEAR(p.x, static_cast<double>(xr), 1e-5) << mc.name << " " << extent;
          EXPECT_NEAR(p.y, static_cast<double>(yr), 1e-5) << mc.name << " " << extent;
        }
      }
    }
  }
}

// Noise-free points of a known polynomial give back its coefficients.
TEST(FitPrecision, KnownPolynomialIsRecovered) {
  // Coefficients of t1..t9 in the terms of the centred coordinates (km scale).
  const std::array<long double, 10> a = {0,      1.0002L, -0.0151L, 2e-9L,  -3e-9L, 4e-9L,
                                         1e-13L, -2e-13L, 3e-13L,   -4e-13L};
  const std::array<long double, 10> b = {0,      0.0151L, 1.0002L, -1e-9L, 5e-9L, -2e-9L,
                                         -3e-13L, 1e-13L, 2e-13L,   5e-13L};
  for (const auto& mc : kPolynomialMethods) {
    const int k = MethodInfo(mc.method).termCount;
    // A 5 × 5 grid with a centre at (5600000, 7500000) over 20 km.
    std::vector<ControlPoint> points;
    // Five columns and rows 5 km apart. j % 2 is −1 for j = −1 and +1 for j = 1, so those two rows
    // shift by −700 m and +700 m. The shifts cancel, leaving the centroid at (5600000, 7500000).
    for (int i = -2; i <= 2; ++i) {
      for (int j = -2; j <= 2; ++j) {
        const long double dx = 5000.0L * i + 700 * (j % 2), dy = 5000.0L * j;
        points.push_back({5600000 + dx, 7500000 + dy, 0, 0, 0, 0});
      }
    }
    // Targets are built from terms of offsets from the program's centroids, the same offsets the
    // fit uses, so the fitted coefficients can be compared one by one.
    const Centroids c = ComputeCentroids(points);
    for (auto& p : points) {
      const TermValues t = PolynomialTerms(p.Xp - c.mXp, p.Yp - c.mYp);
      p.Xw = 5500000;
      p.Yw = 7400000;
      for (int n = 1; n <= k; ++n) {
        p.Xw += a[static_cast<size_t>(n)] * t[static_cast<size_t>(n)];
        p.Yw += b[static_cast<size_t>(n)] * t[static_cast<size_t>(n)];
      }
    }
    // Nine decimals keep the small higher-order contributions that millimetre rounding would drop.
    ZmGridModel table = TableOf(points, 9);
    ScriptedDialogs dialogs;
    ControlPointFit fit;
    ASSERT_TRUE(fit.FitControlPoints(table, mc.method, false, dialogs)) << mc.name;
    const FitParameters& f = fit.Parameters();
    // a0 and b0 are the targets at the centroid, where every term is zero.
    EXPECT_NEAR(static_cast<double>(f.a0), 5500000, 1e-6) << mc.name;
    EXPECT_NEAR(static_cast<double>(f.b0), 7400000, 1e-6) << mc.name;
    for (int n = 1; n <= k; ++n) {
      // The tolerance is 1e-8 of each coefficient, because the coefficients range from about 1
      // down to 1e-13.
      const double tolerance = 1e-8 * std::fabs(static_cast<double>(a[static_cast<size_t>(n)]));
      EXPECT_NEAR(static_cast<double>(f.A[static_cast<size_t>(n)]),
                  static_cast<double>(a[static_cast<size_t>(n)]), tolerance) << mc.name << n;
      EXPECT_NEAR(static_cast<double>(f.B[static_cast<size_t>(n)]),
                  static_cast<double>(b[static_cast<size_t>(n)]),
                  1e-8 * std::fabs(static_cast<double>(b[static_cast<size_t>(n)]))) << mc.name << n;
    }
    EXPECT_LT(f.mt, 1e-6) << mc.name;
  }
}

// The Helmert formulas in extended precision against the same sums in binary128.
TEST(FitPrecision, HelmertMatchesTheReference) {
  for (double extent : kExtents) {
    // termCount 0 makes a pure similarity plus ±1 cm noise, the model the Helmert formulas fit.
    auto points = MakePoints(0, extent, 30, 3);
    Quad mXp = 0, mYp = 0, mXw = 0, mYw = 0;
    for (const auto& p : points) { mXp += p.Xp; mYp += p.Yp; mXw += p.Xw; mYw += p.Yw; }
    const Quad n = points.size();
    mXp /= n; mYp /= n; mXw /= n; mYw /= n;
    // Centred sums: d is the spread of the source, and u and v are the cross sums. u/d and v/d are
    // then the least-squares rotation-scale terms; for these points v/d is near 0.9998 and u/d
    // near 0.0123.
    Quad d = 0, u = 0, v = 0;
    for (const auto& p : points) {
      const Quad dXp = p.Xp - mXp, dYp = p.Yp - mYp, dXw = p.Xw - mXw, dYw = p.Yw - mYw;
      d += dXp * dXp + dYp * dYp;
      u += dXp * dYw - dYp * dXw;
      v += dXp * dXw + dYp * dYw;
    }
    const HelmertResult r = FitHelmert(points);
    ASSERT_TRUE(r.ok);
    // 1e-15 in U and V is 0.025 µm at 25 km from the centroid.
    EXPECT_NEAR(static_cast<double>(r.U), static_cast<double>(u / d), 1e-15);
    EXPECT_NEAR(static_cast<double>(r.V), static_cast<double>(v / d), 1e-15);
  }
}

}  // namespace
}  // namespace velmora
