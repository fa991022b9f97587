#pragma once
// The transformation fitted to the control points of the table: collecting
// the used rows, the checks and their warnings, the fit of the chosen method,
// residuals written back into the table, the summary text, and applying the
// fit with optional Hausbrandt corrections.
#include <functional>
#include <string>
#include <vector>

#include "common/PointTransform.h"
#include "common/UserDialogs.h"
#include "common/UserMessage.h"
#include "controlpoints/ControlPoint.h"
#include "controlpoints/FitMethod.h"
#include "controlpoints/PolynomialFit.h"
#include "controlpoints/ZmGridModel.h"

namespace velmora {

// Decimals of the residuals written into the table.
inline constexpr int kResidualDecimals = 3;
// Decimals of U, V and m, of the angle, and of mx/my/mt in the summary.
inline constexpr int kHelmertParameterDecimals = 7;
inline constexpr int kHelmertAngleDecimals = 5;
inline constexpr int kAccuracyDecimals = 3;
// Added to the squared distance in the Hausbrandt weights.
inline constexpr double kHausbrandtEpsilon = 1e-15;

// How the polynomial least-squares problem is solved.
enum class PolynomialSolver {
  ByMethod,         // Householder where the normal equations lose precision (bicubic)
  Householder,      // scaled terms, orthogonal reduction
  NormalEquations,  // centred, unscaled normal equations
};

// Whether a method needs the Householder solution: the normal equations of
// the bicubic method lose up to 0.7 mm on 10 points over 50 km; those of the
// other methods stay below 1e-5 mm (measured in FitPrecisionTest).
bool NeedsHouseholderSolution(FitMethod method);

// The parameters of the latest fit.
struct FitParameters {
  FitMethod Method = FitMethod::Helmert;
  int PointCount = 0;
  long double mXp = 0, mYp = 0;
  long double a0 = 0, b0 = 0;
  long double U = 0, V = 0, Scale = 0, Angle = 0;  // Helmert only
  TermValues A{}, B{};                             // polynomials: A[1..K], B[1..K]
  long double mx = 0, my = 0, mt = 0;
  bool Hausbrandt = false;
  std::string FitSummary;
};

class ControlPointFit {
 public:
  // Fits `method` to the used rows of the table (complete rows with "Xp" and
  // "Xw"; only marked ones when any row is marked), writes the residual
  // columns and builds the summary. On false (too few, too many or degenerate
  // points, after a warning) the previous fit stays and the table is unchanged.
  // The warnings come back in the result (a warning about the Hausbrandt
  // corrections may come with a fit that succeeded).
  StepResult Fit(ZmGridModel& table, FitMethod method, bool hausbrandt);
  // The same, showing the warnings through `dialogs`.
  bool FitControlPoints(ZmGridModel& table, FitMethod method, bool hausbrandt,
                        UserDialogs& dialogs);

  // The smallest box holding the source coordinates (Xp, Yp) of the points
  // the latest fit used; empty before a fit.
  ExtentWindow SourceBounds() const;

  // The fitted transformation, then the Hausbrandt correction when it is on.
  // A non-finite result gives (0, 0) and ok false.
  TransformedPoint ApplyFit(double x, double y) const;

  bool IsValid() const { return valid_; }
  const FitParameters& Parameters() const { return parameters_; }
  const std::string& FitSummary() const { return parameters_.FitSummary; }
  const std::vector<ControlPoint>& Points() const { return points_; }

  // Called after every successful fit: the main window clears its mark for
  // changed settings there.
  std::function<void()> OnFitted;

  PolynomialSolver Solver = PolynomialSolver::ByMethod;

 private:
  void ApplyWithoutCorrection(long double x, long double y, long double& xOut,
                              long double& yOut) const;
  std::string BuildSummary() const;

  FitParameters parameters_;
  std::vector<ControlPoint> points_;
  bool valid_ = false;
};

// The key of every warning a fit hands back.
inline constexpr const char* kFitWarningKey = "ControlPointFitWarning";

// Texts of the warnings a fit shows.
std::string TooFewPointsText(int minimum);
inline constexpr const char* kTooFewForHausbrandtText =
    "Za mało punktów wpasowania aby zastosować poprawki Hausbrandta";
std::string TooManyPointsText(int count);
std::string RepeatedPointsText(int distinct, int minimum);
std::string InvalidCoordinateText(int row);
// A used row whose cell of `column` ("Xp", "Yp", "Xw", "Yw") holds no number.
std::string UnreadableCoordinateText(int row, const char* column, const std::string& cell);
inline constexpr const char* kCollinearPointsText =
    "Nie można wyznaczyć parametrów transformacji: punkty dostosowania leżą na jednej prostej "
    "(lub prawie na jednej prostej).";
inline constexpr const char* kDegeneratePointsText =
    "Nie można wyznaczyć parametrów transformacji: układ punktów dostosowania nie wyznacza "
    "jednoznacznie parametrów tej metody (układ równań jest osobliwy lub prawie osobliwy). "
    "Dodaj punkty lepiej rozłożone na obszarze lub wybierz metodę niższego stopnia.";

}  // namespace velmora
