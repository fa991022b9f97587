/*
 * Tests ControlPointFit, which reads pairs of source (Xp, Yp) and target (Xw, Yw) coordinates from
 * a table made by MakeCalGrd. It fits a Helmert, affine, bilinear, bisquared or bicubic
 * transformation, writes residuals back into the table and keeps the parameters for ApplyFit.
 * Marked rows alone take part when any rows are marked; otherwise every complete row does. In the
 * failures tested here, one warning goes through the dialogs, and the previous fit and the table
 * stay unchanged. The last tests call FitHelmert directly on ControlPoint lists and check the
 * method table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "common/Numbers.h"
#include "support/ScriptedDialogs.h"
#include "controlpoints/ControlPointFit.h"
#include "controlpoints/ControlPointTable.h"
#include "controlpoints/Helmert.h"

namespace velmora {
namespace {

struct Pair {
  double xp, yp, xw, yw;
};

// Pairs are added in order, so pair i lands in row i + 1.
ZmGridModel TableOf(const std::vector<Pair>& pairs) {
  ZmGridModel table = MakeCalGrd();
  for (const auto& p : pairs) AddPointPair(table, p.xp, p.yp, p.xw, p.yw);
  return table;
}

// Targets of a known transformation of the source points.
template <typename F>
std::vector<Pair> Mapped(const std::vector<std::pair<double, double>>& sources, F f) {
  std::vector<Pair> pairs;
  for (auto [x, y] : sources) {
    auto [xw, yw] = f(x, y);
    pairs.push_back({x, y, xw, yw});
  }
  return pairs;
}

TEST(ControlPointFit, TwoPointsHelmert) {
  // The two sources differ by +200 in X and the targets by +200 in Y, so the source X axis maps
  // onto the target Y axis: an angle of 90 degrees with scale 1.
  const std::vector<Pair> pairs = {{100, 200, 1100, 2300}, {300, 200, 1100, 2500}};
  for (bool hausbrandt : {false, true}) {
    ZmGridModel table = TableOf(pairs);
    ScriptedDialogs dialogs;
    ControlPointFit fit;
    bool fitted = false;
    // OnFitted is called once a fit succeeds.
    fit.OnFitted = [&] { fitted = true; };
    ASSERT_TRUE(fit.FitControlPoints(table, FitMethod::Helmert, hausbrandt, dialogs));
    EXPECT_TRUE(fitted);
    // Two points fix a similarity exactly and leave nothing to correct, so the Hausbrandt request
    // is dropped with one warning while the fit itself succeeds.
    EXPECT_FALSE(fit.Parameters().Hausbrandt);
    const auto warnings = dialogs.TextsWithIcon(MessageIcon::Warning);
    if (hausbrandt) {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0], "Za mało punktów wpasowania aby zastosować poprawki Hausbrandta");
    } else {
      EXPECT_TRUE(warnings.empty());
    }
    for (int row = 1; row <= 2; ++row) {
      EXPECT_NEAR(std::stod(table.Cell(kColResidualXY, row)), 0, 1e-9);
    }
    // With no spare observations, the accuracy line is left out of the summary.
    EXPECT_EQ(fit.FitSummary().find("mx="), std::string::npos);
    EXPECT_NEAR(fit.Parameters().Angle, 90, 1e-12);  // source east is target north
  }
}

TEST(ControlPointFit, SquareGivesUnitRotationBy90Degrees) {
  // Targets relative to their centroid are (-dYp, dXp) of the source offsets.
  const std::vector<Pair> pairs = {
      {10, 10, 501, 999}, {10, 12, 499, 999}, {12, 12, 499, 1001}, {12, 10, 501, 1001}};
  ZmGridModel table = TableOf(pairs);
  ScriptedDialogs dialogs;
  ControlPointFit fit;
  ASSERT_TRUE(fit.FitControlPoints(table, FitMethod::Helmert, false, dialogs));
  EXPECT_NEAR(fit.Parameters().U, 1, 1e-15);
  EXPECT_NEAR(fit.Parameters().V, 0, 1e-15);
  EXPECT_NEAR(fit.Parameters().Scale, 1, 1e-15);
  // Tolerances near 1e-15 show that the square is fitted without rounding drift.
  EXPECT_NEAR(fit.Parameters().Angle, 90, 1e-13);
  // The method line ends in "\r" and the parameter line in "\r\n". U, V and r have 7 decimals and
  // E has 5.
  EXPECT_EQ(fit.FitSummary(),
            "Metoda transformacji: przez podobieństwo (Helmert).\r"
            "U=1.0000000, V=0.0000000, r=1.0000000, E=90.00000\r\n"
            "mx=0.000, my=0.000, mt=0.000");
}

TEST(ControlPointFit, ThreePointsAffineAreExactAndSummarised) {
  // X' = 10 + 2x - 0.5y, Y' = 20 + 0.5x + 3y; source centroid (1, 1).
  ZmGridModel table = TableOf({{0, 0, 10, 20}, {3, 0, 16, 21.5}, {0, 3, 8.5, 29}});
  ScriptedDialogs dialogs;
  ControlPointFit fit;
  ASSERT_TRUE(fit.FitControlPoints(table, FitMethod::Affine, false, dialogs));
  // The constants are stated about the source centroid (1, 1): a0 = 10 + 2·1 − 0.5·1 = 11.5 and b0
  // = 20 + 0.5·1 + 3·1 = 23.5. Three points fix an affine fit exactly, so there is no accuracy
  // line.
  EXPECT_EQ(fit.FitSummary(),
            "Metoda transformacji: afiniczna (general affine).\r"
            "a0=11.5, a1=2, a2=-0.5\r\n"
            "b0=23.5, b1=0.5, b2=3\r\n");
  // (3, 0) is one of the control points, so the fit gives back its target: 10 + 2·3 = 16 and 20 +
  // 0.5·3 = 21.5.
  const TransformedPoint p = fit.ApplyFit(3, 0);
  EXPECT_TRUE(p.ok);
  EXPECT_NEAR(p.x, 16, 1e-12);
  EXPECT_NEAR(p.y, 21.5, 1e-12);
}

TEST(ControlPointFit, UsesMarkedRowsOnlyAndClearsOtherResiduals) {
  ZmGridModel table = TableOf({{0, 0, 0, 0},
                               {100, 0, 100, 0},
                               {0, 100, 0, 100},
                               {100, 100, 105, 95},  // an outlier, not marked
                               {50, 50, 50, 50}});
  // Row 6 has a source X but no target, so it is never complete; its stale residual must still be
  // cleared.
  table.SetCell(kColXp, 6, "70");  // "Xw" empty: never used
  table.SetCell(kColResidualX, 6, "9.999");
  for (int row : {1, 2, 3, 5}) table.MarkRow(row);
  ScriptedDialogs dialogs;
  ControlPointFit fit;
  ASSERT_TRUE(fit.FitControlPoints(table, FitMethod::Affine, false, dialogs));
  // Only rows 1, 2, 3 and 5 are used, and the unmarked outlier in row 4 gets no residual.
  EXPECT_EQ(fit.Parameters().PointCount, 4);
  ASSERT_FALSE(table.Cell(kColResidualX, 1).empty());
  // The four marked points are exactly the identity, so the residual reads as 0.
  EXPECT_EQ(std::stod(table.Cell(kColResidualX, 1)), 0);
  EXPECT_EQ(table.Cell(kColResidualX, 4), "");
  EXPECT_EQ(table.Cell(kColResidualX, 6), "");

  table.UnmarkAll();  // now every complete row takes part
  ASSERT_TRUE(fit.FitControlPoints(table, FitMethod::Affine, false, dialogs));
  // Row 6 still stays out, and the outlier in row 4 now shows a residual.
  EXPECT_EQ(fit.Parameters().PointCount, 5);
  EXPECT_GT(std::fabs(std::stod(table.Cell(kColResidualX, 4))), 0.001);
  // Five points for three affine coefficients per axis over-determine the fit, so the summary
  // reports accuracy.
  EXPECT_NE(fit.FitSummary().find("mx="), std::string::npos);
}

TEST(ControlPointFit, ResidualsAndAccuracyDivideByN) {
  // Helmert of four points where one target is 4 mm off in X.
  ZmGridModel table = TableOf({{0, 0, 0, 0}, {100, 0, 100, 0}, {0, 100, 0, 100},
                               {100, 100, 100.004, 100}});
  ScriptedDialogs dialogs;
  ControlPointFit fit;
  ASSERT_TRUE(fit.FitControlPoints(table, FitMethod::Helmert, false, dialogs));
  double sumX = 0, sumY = 0;
  for (const auto& p : fit.Points()) {
    sumX += static_cast<double>(p.vX * p.vX);
    sumY += static_cast<double>(p.vY * p.vY);
  }
  // mx and mt divide the sum of squared residuals by the number of points, 4, and not by the
  // points less the unknowns.
  EXPECT_NEAR(static_cast<double>(fit.Parameters().mx), std::sqrt(sumX / 4), 1e-15);
  EXPECT_NEAR(static_cast<double>(fit.Parameters().mt), std::sqrt((sumX + sumY) / 4), 1e-15);
  const auto& p4 = fit.Points()[3];
  // Residual cells are written with three decimals, and the XY column holds the length hypot(vX,
  // vY).
  EXPECT_EQ(table.Cell(kColResidualX, 4), FormatFixed(3, static_cast<double>(p4.vX)));
  EXPECT_EQ(table.Cell(kColResidualXY, 4),
            FormatFixed(3, std::hypot(static_cast<double>(p4.vX), static_cast<double>(p4.vY))));
  // A small negative residual keeps its sign in the table.
  const auto& p1 = fit.Points()[0];
  ASSERT_LT(p1.vX, 0);
  // The offset in row 4 also leaves residuals at the other points. Row 1's residual is negative,
  // and its cell starts with '-'.
  EXPECT_EQ(table.Cell(kColResidualX, 1)[0], '-');
}

TEST(ControlPointFit, HausbrandtRestoresControlPoints) {
  // Coordinates in the millions with millimetre offsets check that the corrected fit stays exact
  // to 2e-9 at every control point.
  const std::vector<Pair> pairs = {{5600000.0, 7500000.0, 5599000.123, 7501000.456},
                                   {5601000.0, 7500100.0, 5600000.201, 7501100.402},
                                   {5600500.0, 7501000.0, 5599500.088, 7502000.517},
                                   {5599800.0, 7500700.0, 5598800.150, 7501700.430},
                                   {5600900.0, 7500900.0, 5599900.190, 7501900.600}};
  for (FitMethod method : {FitMethod::Helmert, FitMethod::Affine, FitMethod::Bilinear}) {
    ZmGridModel table = TableOf(pairs);
    ScriptedDialogs dialogs;
    ControlPointFit fit;
    ASSERT_TRUE(fit.FitControlPoints(table, method, true, dialogs));
    EXPECT_TRUE(fit.Parameters().Hausbrandt);
    for (const auto& p : pairs) {
      // With Hausbrandt corrections, each control point maps onto its own target for every method,
      // whatever that method's residuals were.
      const TransformedPoint out = fit.ApplyFit(p.xp, p.yp);
      EXPECT_NEAR(out.x, p.xw, 2e-9) << static_cast<int>(method);
      EXPECT_NEAR(out.y, p.yw, 2e-9) << static_cast<int>(method);
    }
    // Between the points the correction is a weighted mean of the residuals.
    const TransformedPoint middle = fit.ApplyFit(5600400, 7500500);
    EXPECT_TRUE(middle.ok);
  }
}

TEST(ControlPointFit, TooFewPointsKeepsThePreviousFit) {
  ZmGridModel table = TableOf({{0, 0, 0, 0}, {100, 0, 100, 0}, {0, 100, 0, 100}});
  ScriptedDialogs dialogs;
  ControlPointFit fit;
  // This three-point affine fit is the previous fit that every refusal below must keep.
  ASSERT_TRUE(fit.FitControlPoints(table, FitMethod::Affine, false, dialogs));
  const std::string summary = fit.FitSummary();
  struct Case { FitMethod method; const char* text; };
  // The minimum point counts are 4 for bilinear, 6 for bisquared and 10 for bicubic, and further
  // down 2 for Helmert.
  const Case cases[] = {
      {FitMethod::Bilinear, "Za mało punktów wpasowania dla tej metody (minimum 4)"},
      {FitMethod::Bisquared, "Za mało punktów wpasowania dla tej metody (minimum 6)"},
      {FitMethod::Bicubic, "Za mało punktów wpasowania dla tej metody (minimum 10)"},
  };
  for (const auto& c : cases) {
    // Clear empties the recorded boxes, so each case sees only its own warning.
    dialogs.Clear();
    EXPECT_FALSE(fit.FitControlPoints(table, c.method, false, dialogs));
    ASSERT_EQ(dialogs.TextsWithIcon(MessageIcon::Warning).size(), 1u);
    EXPECT_EQ(dialogs.TextsWithIcon(MessageIcon::Warning)[0], c.text);
    // A refused method changes neither the summary nor the stored method.
    EXPECT_EQ(fit.FitSummary(), summary);
    EXPECT_EQ(fit.Parameters().Method, FitMethod::Affine);
  }
  ZmGridModel one = TableOf({{0, 0, 0, 0}});
  dialogs.Clear();
  EXPECT_FALSE(fit.FitControlPoints(one, FitMethod::Helmert, false, dialogs));
  EXPECT_EQ(dialogs.TextsWithIcon(MessageIcon::Warning)[0],
            "Za mało punktów wpasowania dla tej metody (minimum 2)");
}

TEST(ControlPointFit, DegeneratePointsFailWithTheirCause) {
  struct Case {
    const char* name;
    FitMethod method;
    std::vector<std::pair<double, double>> sources;
    std::string warning;
  };
  // Twelve points evenly spaced on a circle of radius 500.
  std::vector<std::pair<double, double>> circle;
  for (int i = 0; i < 12; ++i) {
    const double a = i * 2 * std::numbers::pi / 12;
    circle.emplace_back(5600000 + 500 * std::cos(a), 7500000 + 500 * std::sin(a));
  }
  // Collinear points cannot fix an affine or bilinear fit along their normal. On the circle, every
  // cubic of the form (x² + y² − r²)(a + bx + cy), centred on it, vanishes at all twelve points,
  // so the bicubic terms cannot be told apart.
  const std::vector<Case> cases = {
      {"collinear", FitMethod::Affine,
       {{5600000, 7500000}, {5600100, 7500200}, {5600200, 7500400}, {5600300, 7500600}},
       kCollinearPointsText},
      {"collinear bilinear", FitMethod::Bilinear,
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, kCollinearPointsText},
      {"repeated", FitMethod::Affine,
       {{5600000, 7500000}, {5600100, 7500000}, {5600000, 7500000}, {5600100, 7500000}},
       RepeatedPointsText(2, 3)},
      {"all in one place", FitMethod::Helmert, {{10, 10}, {10, 10}, {10, 10}},
       RepeatedPointsText(1, 2)},
      {"on a circle", FitMethod::Bicubic, circle, kDegeneratePointsText},
  };
  for (const auto& c : cases) {
    ZmGridModel table =
        TableOf(Mapped(c.sources, [](double x, double y) { return std::pair{x + 1, y - 1}; }));
    // Comparing the CSV export before and after shows that a failed fit writes no residuals into
    // the table.
    const std::string before = table.ExportCsvText(false, false);
    ScriptedDialogs dialogs;
    ControlPointFit fit;
    EXPECT_FALSE(fit.FitControlPoints(table, c.method, false, dialogs)) << c.name;
    EXPECT_FALSE(fit.IsValid());
    ASSERT_EQ(dialogs.TextsWithIcon(MessageIcon::Warning).size(), 1u) << c.name;
    EXPECT_EQ(dialogs.TextsWithIcon(MessageIcon::Warning)[0], c.warning) << c.name;
    EXPECT_EQ(table.ExportCsvText(false, false), before) << c.name;
    // With no earlier successful fit, there is nothing to apply.
    EXPECT_FALSE(fit.ApplyFit(1, 1).ok);
  }
  // Collinear points are enough for a similarity.
  ZmGridModel line = TableOf({{0, 0, 5, 5}, {1, 1, 6, 6}, {2, 2, 7, 7}});
  ScriptedDialogs dialogs;
  ControlPointFit fit;
  EXPECT_TRUE(fit.FitControlPoints(line, FitMethod::Helmert, false, dialogs));
}

// Source coordinates in small units (degrees, kilometres, sheet metres) typed
// with the decimals they need: a sound layout is fitted, and only a layout that
// the typed precision cannot tell from a degenerate one is refused.
TEST(ControlPointFit, SmallUnitsAreJudgedByTheirTypedPrecision) {
  struct Case {
    const char* name;
    FitMethod method;
    double extent;  // side of a 5 × 5 grid, in source units
    int decimals;   // of the source cells
    bool circle;    // 12 points on a circle of diameter `extent` instead
    bool fitted;
    bool oneFinerCell = false;  // the first "Xp" typed with 4 more decimals
  };
  const Case cases[] = {
      {"affine, 0.001 degree", FitMethod::Affine, 0.001, 8, false, true},
      {"bilinear, 0.001 degree", FitMethod::Bilinear, 0.001, 8, false, true},
      {"bisquared, 0.01 degree", FitMethod::Bisquared, 0.01, 8, false, true},
      {"bicubic, 0.01 degree", FitMethod::Bicubic, 0.01, 8, false, true},
      {"bicubic, 1 km in km", FitMethod::Bicubic, 1, 6, false, true},
      {"bisquared, circle of 0.01 degree", FitMethod::Bisquared, 0.01, 10, true, false},
      {"bisquared, circle of 1 km, one finer cell", FitMethod::Bisquared, 1000, 3, true, false,
       true},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<double, double>> sources;
    // Points on one circle all satisfy that circle's quadratic equation, so they cannot fix a
    // bisquared fit and are refused.
    if (c.circle) {
      for (int i = 0; i < 12; ++i) {
        const double a = i * 2 * std::numbers::pi / 12 + 0.1;
        sources.emplace_back(50 + c.extent / 2 * std::cos(a), 20 + c.extent / 2 * std::sin(a));
      }
    } else {
      for (int i = 0; i < 5; ++i) {
        // A 5 × 5 grid with steps of extent/4 in each direction.
        for (int j = 0; j < 5; ++j) sources.emplace_back(50 + c.extent * i / 4, 20 + c.extent * j / 4);
      }
    }
    ZmGridModel table = MakeCalGrd();
    for (auto [x, y] : sources) {
      table.GoToFirstFreeRow(true);
      const int row = table.Row();
      // Sources are written with c.decimals decimals, so the fit sees the precision as typed.
      table.SetCell(kColXp, row, FormatFixed(c.decimals, x));
      table.SetCell(kColYp, row, FormatFixed(c.decimals, y));
      // The targets follow a linear mapping of 111000 per unit in X and 71000 per unit in Y,
      // written to three decimals.
      table.SetCell(kColXw, row, FormatFixed(3, 5000000 + 111000 * (x - 50)));
      table.SetCell(kColYw, row, FormatFixed(3, 7500000 + 71000 * (y - 20)));
    }
    // Row 1 gets 4 more decimals than the rest, and this must not let the circle layout through.
    if (c.oneFinerCell) table.SetCell(kColXp, 1, FormatFixed(c.decimals + 4, sources[0].first));
    ScriptedDialogs dialogs;
    ControlPointFit fit;
    EXPECT_EQ(fit.FitControlPoints(table, c.method, false, dialogs), c.fitted) << c.name;
    if (!c.fitted) {
      ASSERT_EQ(dialogs.TextsWithIcon(MessageIcon::Warning).size(), 1u) << c.name;
      EXPECT_EQ(dialogs.TextsWithIcon(MessageIcon::Warning)[0], kDegeneratePointsText) << c.name;
      continue;
    }
    EXPECT_TRUE(dialogs.Shown().empty()) << c.name;
    // sources[7] is grid column i = 1 and row j = 2, that is (50 + extent/4, 20 + extent/2).
    const auto [x, y] = sources[7];
    const TransformedPoint p = fit.ApplyFit(x, y);
    // A fitted transform must reproduce the linear target within 0.002.
    EXPECT_NEAR(p.x, 5000000 + 111000 * (x - 50), 0.002) << c.name;
    EXPECT_NEAR(p.y, 7500000 + 71000 * (y - 20), 0.002) << c.name;
  }
}

TEST(ControlPointFit, OverflowingCoordinateIsRefused) {
  ZmGridModel table = TableOf({{0, 0, 0, 0}, {100, 0, 100, 0}, {0, 100, 0, 100}});
  // "1e5000" overflows a double, so row 2's target is refused as an invalid coordinate instead of
  // being used as infinity.
  table.SetCell(kColYw, 2, "1e5000");
  ScriptedDialogs dialogs;
  ControlPointFit fit;
  EXPECT_FALSE(fit.FitControlPoints(table, FitMethod::Helmert, false, dialogs));
  ASSERT_EQ(dialogs.TextsWithIcon(MessageIcon::Warning).size(), 1u);
  EXPECT_EQ(dialogs.TextsWithIcon(MessageIcon::Warning)[0], InvalidCoordinateText(2));
}

// A coordinate that cannot be read would be a point at 0: the fit names its row.
TEST(ControlPointFit, UnreadableCoordinateIsRefusedWithItsRow) {
  const std::string header = "Nr p.;Xp;Yp;Nr w.;Xw;Yw\n";
  struct Case {
    std::string rows;
    std::string warning;  // empty: the fit succeeds
  };
  const std::vector<Case> cases = {
      {"1;0;0;1;0;0\n2;100,5;0;2;100.5;0\n3;0;100;3;0;100\n", ""},
      {"1;0;0;1;0;0\n2;100;abc;2;100;0\n3;0;100;3;0;100\n", UnreadableCoordinateText(2, "Yp", "abc")},
      {"1;0;0;1;0;0\n2;100;0;2;100;0\n3;0;100;3;0;\n", UnreadableCoordinateText(3, "Yw", "")},
      {"1;-;0;1;0;0\n2;100;0;2;100;0\n3;0;100;3;0;100\n", UnreadableCoordinateText(1, "Xp", "-")},
      {"1;0;0;1;0;0\n2;100;0;2;x,y;0\n3;0;100;3;0;100\n", UnreadableCoordinateText(2, "Xw", "x,y")},
  };
  for (const Case& c : cases) {
    ZmGridModel table = MakeCalGrd();
    // Comma and point are both read as decimal marks, so "100,5" and "100.5" make row 2 of the
    // first case complete.
    ASSERT_TRUE(table.ImportCsvText(header + c.rows, false, true));
    ScriptedDialogs dialogs;
    ControlPointFit fit;
    // Each refused case names the row, the column and the text as typed, including an empty cell
    // and a lone "-", which ParseNumber alone would read as 0.
    EXPECT_EQ(fit.FitControlPoints(table, FitMethod::Helmert, false, dialogs), c.warning.empty()) << c.rows;
    const auto warnings = dialogs.TextsWithIcon(MessageIcon::Warning);
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty()) << c.rows;
    } else {
      ASSERT_EQ(warnings.size(), 1u) << c.rows;
      EXPECT_EQ(warnings[0], c.warning);
    }
  }
  EXPECT_EQ(UnreadableCoordinateText(2, "Yp", "abc"),
            "Nieprawidłowa współrzędna punktu dostosowania w wierszu 2 (Yp nie jest liczbą: \"abc\").");
}

TEST(ControlPointFit, MoreThan30000RowsAreRefused) {
  ZmGridModel table = MakeCalGrd();
  table.SetRowCount(kMaxControlPoints + 2);
  // Rows 1 to kMaxControlPoints + 1 get Xp and Xw only.
  for (int row = 1; row <= kMaxControlPoints + 1; ++row) {
    table.SetCell(kColXp, row, std::to_string(row));
    table.SetCell(kColXw, row, std::to_string(row));
  }
  ScriptedDialogs dialogs;
  ControlPointFit fit;
  // The row count is judged before any coordinate is read: the Y cells are empty, yet the only
  // warning is about the number of rows.
  EXPECT_FALSE(fit.FitControlPoints(table, FitMethod::Helmert, false, dialogs));
  ASSERT_EQ(dialogs.TextsWithIcon(MessageIcon::Warning).size(), 1u);
  EXPECT_EQ(dialogs.TextsWithIcon(MessageIcon::Warning)[0], TooManyPointsText(30001));
  EXPECT_NE(TooManyPointsText(30001).find("30000"), std::string::npos);
}

TEST(FitHelmert, LeavesTheProgramFitAloneAndReportsResiduals) {
  std::vector<ControlPoint> points = {{0, 0, 10, 10, 0, 0}, {0, 10, 20, 10, 0, 0},
                                      {10, 10, 20, 0, 0, 0}, {10, 0, 10, 0.01L, 0, 0}};
  // FitHelmert writes residuals into the given points and returns its own result, without any
  // ControlPointFit.
  const HelmertResult r = FitHelmert(points);
  ASSERT_TRUE(r.ok);
  // Source +Y maps to target +X and source +X to target −Y, about −90 degrees; the 0.01 in the
  // fourth target keeps the fit from being exact.
  EXPECT_NEAR(static_cast<double>(r.Angle), -90, 0.1);
  long double sum = 0;
  for (const auto& p : points) sum += p.vY;
  EXPECT_NEAR(static_cast<double>(sum), 0, 1e-15);  // residuals of a centred fit add to 0
  EXPECT_GT(r.accuracy.mt, 0);
  std::vector<ControlPoint> single = {{1, 2, 3, 4, 0, 0}};
  // A single point cannot fix scale and rotation, so the fit is refused.
  EXPECT_FALSE(FitHelmert(single).ok);
}

TEST(FitMethod, ListTextsAndTerms) {
  // MethodInfo gives each method's list text and its term count.
  EXPECT_STREQ(MethodInfo(FitMethod::Bilinear).listText, "dwuliniowa (bilinear)");
  EXPECT_EQ(MethodInfo(FitMethod::Bisquared).termCount, 5);
}

}  // namespace
}  // namespace velmora
