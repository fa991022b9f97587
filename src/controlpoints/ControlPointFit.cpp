/*
 * Fits a transformation to the control points typed into the table and applies it. Fit reads the
 * used rows into ControlPoint values and rejects too few, too many, unreadable, oversized or
 * repeated points. It then solves Helmert through FitHelmert, or a polynomial through
 * SolveByHouseholder, possibly replaced by SolveByNormalEquations. Only after every check passes
 * does it overwrite parameters_, points_ and valid_, compute residuals, write them to the table
 * and build the summary; a failed fit leaves all of these untouched. ApplyFit uses the stored
 * parameters and, with Hausbrandt on, the stored residuals.
 */
#include "controlpoints/ControlPointFit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/Numbers.h"
#include "common/UserMessage.h"
#include "controlpoints/ControlPointTable.h"
#include "controlpoints/GeneralFormat.h"
#include "controlpoints/Helmert.h"

namespace velmora {
namespace {

// Spread across the line over spread along it below which the source points
// count as lying on one line in any units.
constexpr long double kCollinearSpreadRatio = 1e-9L;

// Decimal places of a typed coordinate beyond which its last digit no longer
// matters to the check of a layout.
constexpr int kMaxTypedDecimals = 20;

// Coordinates beyond this magnitude cannot be plane coordinates (and their
// squares would leave the range of the arithmetic).
constexpr long double kLargestCoordinate = 1e12L;

constexpr const char* kSummaryHead = "Metoda transformacji: ";
constexpr const char* kLineEnd = "\r\n";

struct CoordinateColumn {
  int index;
  const char* name;
};
constexpr std::array<CoordinateColumn, 4> kCoordinateColumns{
    {{kColXp, "Xp"}, {kColYp, "Yp"}, {kColXw, "Xw"}, {kColYw, "Yw"}}};

// Used rows: "Xp" and "Xw" filled, and marked when any row is marked.
std::vector<int> UsedRows(const ZmGridModel& table) {
  // Marking acts as a filter: with one marked row, every unmarked row is left out even when
  // complete. Row 0 is never read.
  const bool onlyMarked = table.MarkedCount() > 0;
  std::vector<int> rows;
  for (int row = 1; row < table.RowCount(); ++row) {
    // Only Xp and Xw are required here; an empty Yp or Yw is caught later by the digit check in
    // Fit.
    if (table.Cell(kColXp, row).empty() || table.Cell(kColXw, row).empty()) continue;
    if (onlyMarked && !table.IsMarked(row)) continue;
    rows.push_back(row);
  }
  return rows;
}

int DistinctSourcePositions(const std::vector<ControlPoint>& points) {
  // Positions compare exactly, so (1, 2), (1, 2) and (3, 4) give 2, while points differing only in
  // a last digit count as distinct.
  std::set<std::pair<long double, long double>> positions;
  for (const auto& p : points) positions.emplace(p.Xp, p.Yp);
  return static_cast<int>(positions.size());
}

// Decimal places of a number as typed: the digits after its decimal mark ("."
// or ","), less the exponent ("12,345" has 3, "1.5E-4" has 5, "1200" has 0).
int DecimalPlaces(std::string_view text) {
  const size_t mark = text.find_first_of(".,");
  int places = 0;
  if (mark != std::string_view::npos) {
    for (size_t i = mark + 1; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
         ++i) {
      ++places;
    }
  }
  // The exponent is searched from the decimal mark on. Worked: "1.5E-4" has 1 digit after the mark
  // and exponent -4, so 1 - (-4) = 5; "1.5E+3" gives 1 - 3 = -2, clamped to 0.
  const size_t e = text.find_first_of("eE", mark == std::string_view::npos ? 0 : mark);
  if (e != std::string_view::npos && e + 1 < text.size()) {
    const char* first = text.data() + e + 1;
    if (*first == '+') ++first;
    int exponent = 0;
    if (std::from_chars(first, text.data() + text.size(), exponent).ec == std::errc{}) {
      places -= std::clamp(exponent, -kMaxTypedDecimals, kMaxTypedDecimals);
    }
  }
  return std::clamp(places, 0, kMaxTypedDecimals);
}

// The step of the last decimal of the source coordinates as typed in the used
// rows (the median over their cells, so that a few cells with more or fewer
// decimals do not decide); never coarser than the table's 3 decimals.
long double SourceCoordinateStep(const ZmGridModel& table, const std::vector<int>& rows) {
  std::vector<int> places;
  places.reserve(2 * rows.size());
  for (int row : rows) {
    places.push_back(DecimalPlaces(table.Cell(kColXp, row)));
    places.push_back(DecimalPlaces(table.Cell(kColYp, row)));
  }
  if (places.empty()) return kTableCoordinateStep;
  // nth_element places the upper median at index size / 2 without a full sort: for {3, 3, 4, 4} it
  // picks 4, giving a step of 1e-4.
  const auto middle = places.begin() + static_cast<long>(places.size() / 2);
  std::nth_element(places.begin(), middle, places.end());
  // The minimum with kTableCoordinateStep keeps the step from exceeding the table's own rounding
  // when fewer decimals were typed.
  return std::min(kTableCoordinateStep, std::pow(10.0L, -*middle));
}

// True when the source points lie on one line: the smaller principal spread of
// the centred coordinates is negligible against the larger one, or below the
// coordinates' rounding.
bool SourcePointsCollinear(const std::vector<ControlPoint>& points, long double coordinateStep) {
  const Centroids c = ComputeCentroids(points);
  long double sxx = 0, syy = 0, sxy = 0;
  for (const auto& p : points) {
    const long double dx = p.Xp - c.mXp, dy = p.Yp - c.mYp;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  // Eigenvalues of the 2×2 scatter matrix.
  const long double mean = (sxx + syy) / 2;
  // For the matrix [[sxx, sxy], [sxy, syy]] the eigenvalues are mean ± this root. Worked: source
  // points (0, 0), (1, 0), (2, 0) give sxx = 2, syy = 0, sxy = 0, so larger = 2 and smaller = 0,
  // hence collinear.
  const long double root = std::sqrt(((sxx - syy) / 2) * ((sxx - syy) / 2) + sxy * sxy);
  const long double larger = mean + root;
  const long double smaller = std::max(mean - root, 0.0L);
  // across is the root-mean-square distance of the points from their principal line, in coordinate
  // units, compared with a multiple of the typing step.
  const long double across = std::sqrt(smaller / static_cast<long double>(points.size()));
  // larger == 0 means all source points coincide; it is tested first so the ratio never divides by
  // zero.
  return larger == 0 || std::sqrt(smaller / larger) < kCollinearSpreadRatio ||
         across < kDeterminedSpreadSteps * coordinateStep;
}

// Fixed notation with 3 decimals that keeps the sign of a small negative value.
std::string ResidualText(long double value) {
  // When FormatFixed renders a small negative residual such as -0.0004 without a minus, the sign
  // is put back in front.
  std::string text = FormatFixed(kResidualDecimals, static_cast<double>(value));
  if (value < 0 && text[0] != '-') text = "-" + text;
  return text;
}

}  // namespace

bool NeedsHouseholderSolution(FitMethod method) { return method == FitMethod::Bicubic; }

std::string TooFewPointsText(int minimum) {
  return "Za mało punktów wpasowania dla tej metody (minimum " + std::to_string(minimum) + ")";
}

std::string TooManyPointsText(int count) {
  return "Za dużo punktów wpasowania: " + std::to_string(count) + " (najwyżej " +
         std::to_string(kMaxControlPoints) + "). Zaznacz punkty, które mają być użyte.";
}

std::string InvalidCoordinateText(int row) {
  return "Nieprawidłowa współrzędna punktu dostosowania w wierszu " + std::to_string(row) +
         " (liczba zbyt duża).";
}

std::string UnreadableCoordinateText(int row, const char* column, const std::string& cell) {
  return "Nieprawidłowa współrzędna punktu dostosowania w wierszu " + std::to_string(row) + " (" + column +
         " nie jest liczbą: \"" + cell + "\").";
}

std::string RepeatedPointsText(int distinct, int minimum) {
  return "Nie można wyznaczyć parametrów transformacji: punkty dostosowania powtarzają się "
         "(tylko " + std::to_string(distinct) + " różnych położeń Xp, Yp, a metoda wymaga " +
         std::to_string(minimum) + ").";
}

ExtentWindow ControlPointFit::SourceBounds() const {
  if (!valid_ || points_.empty()) return {};
  // The box starts at the first point rather than at sentinel values, so a single point gives a
  // box of zero size at that point.
  ExtentWindow box{static_cast<double>(points_.front().Xp), static_cast<double>(points_.front().Yp),
                   static_cast<double>(points_.front().Xp), static_cast<double>(points_.front().Yp)};
  for (const ControlPoint& p : points_) {
    box.xmin = std::min(box.xmin, static_cast<double>(p.Xp));
    box.ymin = std::min(box.ymin, static_cast<double>(p.Yp));
    box.xmax = std::max(box.xmax, static_cast<double>(p.Xp));
    box.ymax = std::max(box.ymax, static_cast<double>(p.Yp));
  }
  return box;
}

bool ControlPointFit::FitControlPoints(ZmGridModel& table, FitMethod method, bool hausbrandt,
                                       UserDialogs& dialogs) {
  // Messages are shown even when the fit succeeded, so a Hausbrandt warning still reaches the
  // user.
  const StepResult result = Fit(table, method, hausbrandt);
  ShowMessages(dialogs, result.messages);
  return result.ok;
}

StepResult ControlPointFit::Fit(ZmGridModel& table, FitMethod method, bool hausbrandt) {
  StepResult result;
  // Every message here is a Warning under kFitWarningKey; result.ok stays false until the very
  // end, so each early return reports failure.
  const auto warn = [&result](std::string text) {
    result.Add(MessageIcon::Warning, kFitWarningKey, std::move(text));
  };
  const FitMethodInfo& info = MethodInfo(method);
  const std::vector<int> rows = UsedRows(table);
  const int n = static_cast<int>(rows.size());
  if (n < info.minimumPoints) {
    warn(TooFewPointsText(info.minimumPoints));
    return result;
  }
  if (n > kMaxControlPoints) {
    warn(TooManyPointsText(n));
    return result;
  }
  // With exactly the minimum number of points the fit goes on without corrections, and the result
  // holds both this warning and ok true.
  if (hausbrandt && n == info.minimumPoints) {
    warn(kTooFewForHausbrandtText);
    hausbrandt = false;
  }

  std::vector<ControlPoint> points;
  points.reserve(rows.size());
  for (int row : rows) {
    // A cell without a digit would read as 0: a point at the origin, silently.
    for (const CoordinateColumn& column : kCoordinateColumns) {
      const std::string& cell = table.Cell(column.index, row);
      // A cell such as "-" or "abc" has no digit and is rejected before ParseNumber sees it.
      if (std::none_of(cell.begin(), cell.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        warn(UnreadableCoordinateText(row, column.name, cell));
        return result;
      }
    }
    ControlPoint p;
    p.Xp = ParseNumber(table.Cell(kColXp, row));
    p.Yp = ParseNumber(table.Cell(kColYp, row));
    p.Xw = ParseNumber(table.Cell(kColXw, row));
    p.Yw = ParseNumber(table.Cell(kColYw, row));
    for (long double value : {p.Xp, p.Yp, p.Xw, p.Yw}) {
      // Written as a negated <= so that NaN, for which every comparison is false, is rejected
      // together with magnitudes beyond 1e12.
      if (!(std::fabs(value) <= kLargestCoordinate)) {
        warn(InvalidCoordinateText(row));
        return result;
      }
    }
    points.push_back(p);
  }
  // Rows repeating the same Xp, Yp count once: 4 rows at only 3 positions against a minimum of 4
  // stop the fit here.
  const int distinct = DistinctSourcePositions(points);
  if (distinct < info.minimumPoints) {
    warn(RepeatedPointsText(distinct, info.minimumPoints));
    return result;
  }

  FitParameters fit;
  fit.Method = method;
  fit.PointCount = n;
  fit.Hausbrandt = hausbrandt;
  if (method == FitMethod::Helmert) {
    const HelmertResult helmert = FitHelmert(points);
    if (!helmert.ok) {
      warn(RepeatedPointsText(distinct, info.minimumPoints));
      return result;
    }
    fit.mXp = helmert.mXp;
    fit.mYp = helmert.mYp;
    fit.a0 = helmert.a0;
    fit.b0 = helmert.b0;
    fit.U = helmert.U;
    fit.V = helmert.V;
    fit.Scale = helmert.Scale;
    fit.Angle = helmert.Angle;
  } else {
    const Centroids centroids = ComputeCentroids(points);
    // The rank check always uses the sound reduction, whichever solver gives the values.
    const long double step = SourceCoordinateStep(table, rows);
    // The Householder solution is always computed first, so its ok flag decides rank deficiency
    // whatever Solver is set to.
    PolynomialSolution solution = SolveByHouseholder(points, info.termCount, centroids, step);
    if (!solution.ok) {
      warn(SourcePointsCollinear(points, step) ? kCollinearPointsText
                                                              : kDegeneratePointsText);
      return result;
    }
    // With NormalEquations, or ByMethod for any method but bicubic, the Householder values are
    // replaced; with Householder, or ByMethod and bicubic, they are kept.
    if (Solver == PolynomialSolver::NormalEquations ||
        (Solver == PolynomialSolver::ByMethod && !NeedsHouseholderSolution(method))) {
      solution = SolveByNormalEquations(points, info.termCount, centroids);
    }
    fit.mXp = centroids.mXp;
    fit.mYp = centroids.mYp;
    fit.a0 = solution.coefficients.a0;
    fit.b0 = solution.coefficients.b0;
    fit.A = solution.coefficients.A;
    fit.B = solution.coefficients.B;
  }

  // parameters_ must be set before the residual loop, because ApplyWithoutCorrection reads the new
  // parameters from it.
  parameters_ = fit;
  points_ = std::move(points);
  valid_ = true;
  for (auto& p : points_) {
    long double x = 0, y = 0;
    ApplyWithoutCorrection(p.Xp, p.Yp, x, y);
    // Residuals are target minus the plain fitted value, without Hausbrandt correction; ApplyFit
    // later spreads them as that correction.
    p.vX = p.Xw - x;
    p.vY = p.Yw - y;
  }
  const ResidualSummary accuracy = SummarizeResiduals(points_);
  parameters_.mx = accuracy.mx;
  parameters_.my = accuracy.my;
  parameters_.mt = accuracy.mt;

  // Clearing every row first removes residuals left in rows this fit did not use, such as rows
  // unmarked since the last fit.
  for (int row = 1; row < table.RowCount(); ++row) {
    for (int col : {kColResidualX, kColResidualY, kColResidualXY}) table.SetCell(col, row, "");
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    // points_[i] belongs to rows[i] because points were pushed in the order of rows and any
    // skipped row would have ended the fit.
    const ControlPoint& p = points_[i];
    table.SetCell(kColResidualX, rows[i], ResidualText(p.vX));
    table.SetCell(kColResidualY, rows[i], ResidualText(p.vY));
    table.SetCell(kColResidualXY, rows[i], ResidualText(std::sqrt(p.vX * p.vX + p.vY * p.vY)));
  }
  parameters_.FitSummary = BuildSummary();
  // OnFitted is called last, once parameters, points, table and summary all reflect the new fit.
  if (OnFitted) OnFitted();
  result.ok = true;
  return result;
}

void ControlPointFit::ApplyWithoutCorrection(long double x, long double y, long double& xOut,
                                             long double& yOut) const {
  const FitParameters& f = parameters_;
  const long double dX = x - f.mXp, dY = y - f.mYp;
  if (f.Method == FitMethod::Helmert) {
    // A point with dX = 10, dY = 0 maps to (a0 + 10V, b0 + 10U): with U = 0, V = 1 that is a pure
    // shift to (a0 + 10, b0); with U = 1, V = 0 it is (a0, b0 + 10), a quarter turn.
    xOut = f.a0 + f.V * dX - f.U * dY;
    yOut = f.b0 + f.U * dX + f.V * dY;
    return;
  }
  PolynomialCoefficients c;
  c.a0 = f.a0;
  c.b0 = f.b0;
  c.A = f.A;
  c.B = f.B;
  ApplyPolynomial(c, MethodInfo(f.Method).termCount, dX, dY, xOut, yOut);
}

// Hausbrandt correction: the residuals spread with weights 1 / (d² + ε).
TransformedPoint ControlPointFit::ApplyFit(double x, double y) const {
  TransformedPoint result;
  if (!valid_) return result;
  long double xOut = 0, yOut = 0;
  ApplyWithoutCorrection(x, y, xOut, yOut);
  if (parameters_.Hausbrandt) {
    double sumW = 0, sumX = 0, sumY = 0;
    for (const auto& p : points_) {
      const double dx = static_cast<double>(p.Xp) - x, dy = static_cast<double>(p.Yp) - y;
      // At a control point itself dx = dy = 0, so its weight is 1e15 and swamps the rest: the
      // correction becomes nearly that point's residual, moving the output onto its target Xw, Yw.
      const double w = 1 / (dx * dx + dy * dy + kHausbrandtEpsilon);
      sumW += w;
      sumX += w * static_cast<double>(p.vX);
      sumY += w * static_cast<double>(p.vY);
    }
    xOut += sumX / sumW;
    yOut += sumY / sumW;
  }
  // Any non-finite value, before or after conversion to double, ends in the default
  // TransformedPoint.
  if (!std::isfinite(xOut) || !std::isfinite(yOut)) return result;
  result.x = static_cast<double>(xOut);
  result.y = static_cast<double>(yOut);
  result.ok = std::isfinite(result.x) && std::isfinite(result.y);
  if (!result.ok) result = TransformedPoint{};
  return result;
}

std::string ControlPointFit::BuildSummary() const {
  const FitParameters& f = parameters_;
  const FitMethodInfo& info = MethodInfo(f.Method);
  std::string text = std::string(kSummaryHead) + info.listText + ".\r";
  auto general = [](long double value) { return FormatGeneral(static_cast<double>(value)); };
  if (f.Method == FitMethod::Helmert) {
    text += "U=" + FormatFixed(kHelmertParameterDecimals, static_cast<double>(f.U)) +
            ", V=" + FormatFixed(kHelmertParameterDecimals, static_cast<double>(f.V)) +
            ", r=" + FormatFixed(kHelmertParameterDecimals, static_cast<double>(f.Scale)) +
            ", E=" + FormatFixed(kHelmertAngleDecimals, static_cast<double>(f.Angle)) + kLineEnd;
  } else {
    // Polynomials list a0 then a1 to aK, and the b line likewise, K being the method's termCount.
    std::string a = "a0=" + general(f.a0), b = "b0=" + general(f.b0);
    for (int k = 1; k <= info.termCount; ++k) {
      a += ", a" + std::to_string(k) + "=" + general(f.A[static_cast<size_t>(k)]);
      b += ", b" + std::to_string(k) + "=" + general(f.B[static_cast<size_t>(k)]);
    }
    text += a + kLineEnd + b + kLineEnd;
  }
  // The mx, my, mt line is added only when the fit used more points than the method's minimum.
  if (f.PointCount > info.minimumPoints) {
    text += "mx=" + FormatFixed(kAccuracyDecimals, static_cast<double>(f.mx)) +
            ", my=" + FormatFixed(kAccuracyDecimals, static_cast<double>(f.my)) +
            ", mt=" + FormatFixed(kAccuracyDecimals, static_cast<double>(f.mt));
  }
  return text;
}

}  // namespace velmora
