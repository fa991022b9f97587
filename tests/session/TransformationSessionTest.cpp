/*
 * Tests TransformationSession against a catalogue written to a scratch folder, with scripted
 * dialogs that record every message box and a fake control-point fit that each test steers. A test
 * prepares the session with settings (either source and target names or a control-point kind),
 * then checks the summary text, the extent window, degree output and formatting, and the points it
 * transforms. A failed preparation or point must give (0, 0) with ok false. Results through PROJ
 * are compared with the cs2cs tool only when it can be run. Further tests check when the global
 * 1965 corrections apply, and the table that joins kind codes, fit methods and method names.
 */
#include "session/TransformationSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/ScriptedDialogs.h"
#include "session/GlobalCorrections.h"
#include "session/TransformationSummary.h"
#include "support/TestFolders.h"
#include "systems/Catalogue.h"
#include "systems/Engine.h"
#include "systems/ProjCs2cs.h"

namespace velmora {
namespace {

constexpr const char* kUtm34 = "+proj=utm +zone=34 +ellps=WGS84 +towgs84=0,0,0,0,0,0,0 +units=m +no_defs";
constexpr const char* kWgs84 = "+proj=longlat +datum=WGS84 +no_defs";
// A projected system whose false origin lies at (0, 0): points near it have
// both coordinates within ±π and must still not be read as radians.
constexpr const char* kNearOrigin =
    "+proj=tmerc +lat_0=52 +lon_0=21 +k=1 +x_0=0 +y_0=0 +ellps=GRS80 +towgs84=0,0,0 +units=m";

// Builds one catalogue line with tab-separated fields: the quoted name, four extent numbers, a 0,
// the quoted definition, and the quoted options when any are given.
std::string Line(const std::string& name, const std::string& extent,
                 const std::string& definition, const std::string& options = {}) {
  std::string line = "\"" + name + "\"\t" + extent + "\t0\t\"" + definition + "\"";
  if (!options.empty()) line += "\t\"" + options + "\"";
  return line + "\n";
}

// A control-point fit that the test steers.
class FakeControlPoints : public ControlPointTransformation {
 public:
  // Records the method and Hausbrandt flag that the session passed, and reports success as the
  // fits field says.
  StepResult FitControlPoints(int method, bool hausbrandt) override {
    fittedMethod = method;
    fittedHausbrandt = hausbrandt;
    return StepResult{fits, {}};
  }
  // A zero-size box at one point; the session widens it by 10000 on each side, so 5800000 gives an
  // x range of 5790000 to 5810000.
  ExtentWindow SourceBounds() const override { return {firstX, firstY, firstX, firstY}; }
  // Multiplies X by factor and adds 1 to Y. With throws set it raises instead, to show the session
  // turning an exception into a failed point.
  TransformedPoint ApplyFit(double X, double Y) const override {
    if (throws) throw std::domain_error("Matrix Not Square.");
    return TransformedPoint{X * factor, Y + 1, true};
  }
  std::string FitSummary() const override { return "Metoda transformacji: test."; }
  // The copy carries the current flags and factor.
  std::unique_ptr<ControlPointTransformation> Copy() const override {
    return std::make_unique<FakeControlPoints>(*this);
  }

  double firstX = 5800000, firstY = 6500000;
  bool fits = true;
  bool throws = false;
  double factor = 2;
  int fittedMethod = 0;
  bool fittedHausbrandt = false;
};

class SessionTest : public ::testing::Test {
 protected:
  // The catalogue has seven systems. 1992 uses the built-in intermediate definition; 1965/3 has a
  // definition that PROJ rejects; "PL-1992 (PROJ)" repeats the 1992 definition under a name that
  // is not built in; "Blisko początku" has its false origin at (0, 0).
  SessionTest() {
    const auto file = test::MakeScratchFolder("catalogue") / "proj.txt";
    test::WriteFile(file,
                    Line("1992", "130000 140000 800000 900000", kIntermediateSystemDefinition) +
                        Line("2000/6", "5418000 6382000 6097000 6618000",
                             "+proj=tmerc +lat_0=0 +lon_0=18 +k=0.999923 +x_0=6500000 +y_0=0 "
                             "+ellps=GRS80 +towgs84=0,0,0,0,0,0,0 +units=m +no_defs") +
                        Line("1965/3", "5300000 3300000 6100000 3800000",
                             "+proj=nosuchprojection") +
                        Line("PL-1992 (PROJ)", "130000 140000 800000 900000",
                             kIntermediateSystemDefinition) +
                        Line("UTM 34N", "5000000 200000 6100000 800000", kUtm34) +
                        Line("WGS 84", "49 14 55 25", kWgs84) +
                        Line("Blisko początku", "-1000 -1000 1000 1000", kNearOrigin));
    catalogue_.UseCatalogueFile(file.string());
    session_.SetControlPoints(&fake_);
  }

  static TransformationSettings Between(const std::string& source, const std::string& target,
                                        bool global = false) {
    TransformationSettings settings;
    settings.sourceName = source;
    settings.targetName = target;
    settings.globalCorrections = global;
    return settings;
  }

  // Members are built in declaration order, so the dialogs, corrections, engine and catalogue
  // exist before the objects that take references to them.
  ScriptedDialogs dialogs_;
  Catalogue catalogue_{&dialogs_};
  CorrectionTableSet corrections_;
  TransformationEngine engine_{corrections_};
  TransformationSession session_{engine_, catalogue_, dialogs_};
  FakeControlPoints fake_;
};

// Summary lines are joined with '\r', and the global-corrections line is added only when that flag
// is set. 1965/3 to 1992 prepares even though PROJ rejects the catalogue's 1965/3 definition.
TEST_F(SessionTest, SummaryNamesBothSystemsAndTheGlobalCorrections) {
  ASSERT_TRUE(session_.PrepareTransformation(Between("2000/6", "1992")));
  EXPECT_EQ(session_.Summary(), "Układ pierwotny: 2000/6\rUkład wtórny: 1992");
  ASSERT_TRUE(session_.PrepareTransformation(Between("1965/3", "1992", true)));
  EXPECT_EQ(session_.Summary(), "Układ pierwotny: 1965/3\rUkład wtórny: 1992\rKorekty globalne");
  EXPECT_EQ(SystemsSummary("A B", "C", false), "Układ pierwotny: A B\rUkład wtórny: C");
  EXPECT_TRUE(dialogs_.Shown().empty());
}

// The window is the source's extent from its catalogue line, read as xmin, ymin, xmax, ymax.
TEST_F(SessionTest, ExtentWindowIsTheSourceSystemsExtent) {
  ASSERT_TRUE(session_.PrepareTransformation(Between("2000/6", "1992")));
  const ExtentWindow window = session_.Window();
  EXPECT_EQ(window.xmin, 5418000);
  EXPECT_EQ(window.ymin, 6382000);
  EXPECT_EQ(window.xmax, 6097000);
  EXPECT_EQ(window.ymax, 6618000);
  // A built-in source without a catalogue line: no window, still prepared.
  ASSERT_TRUE(session_.PrepareTransformation(Between("2000/7", "1992")));
  EXPECT_TRUE(session_.Window().IsEmpty());
}

TEST_F(SessionTest, FailedPreparationShowsTheLibrarysMessageThenTheInvalidSystemsBox) {
  // The built-in source's definition is rejected by PROJ; the target is not built-in.
  EXPECT_FALSE(session_.PrepareTransformation(Between("1965/3", "UTM 34N")));
  // Exactly two error boxes, in order: PROJ's own message, then the fixed invalid-systems text.
  const auto errors = dialogs_.TextsWithIcon(MessageIcon::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("Unknown projection"), std::string::npos) << errors[0];
  EXPECT_EQ(errors[1], kInvalidSystemsText);
  EXPECT_FALSE(session_.IsPrepared());
  EXPECT_TRUE(session_.Summary().empty());
  const TransformedPoint point = session_.TransformPoint(5900000, 3500000);
  EXPECT_FALSE(point.ok);
  EXPECT_EQ(point.x, 0);
  EXPECT_EQ(point.y, 0);

  // An empty name: the box alone.
  dialogs_.Clear();
  // An empty name fails before PROJ is reached, so only the fixed box is shown.
  EXPECT_FALSE(session_.PrepareTransformation(Between("", "1992")));
  EXPECT_EQ(dialogs_.TextsWithIcon(MessageIcon::Error),
            std::vector<std::string>{kInvalidSystemsText});
}

TEST_F(SessionTest, WgsTargetGivesDegreesAgreeingWithCs2cs) {
  const double X = 480123.456, Y = 612345.678;
  // cs2cs takes easting then northing, so Y goes before X; its y (latitude) is then compared with
  // the session's x.
  const auto reference = test::RunCs2cs(kIntermediateSystemDefinition, kWgs84, Y, X);
  if (!reference) GTEST_SKIP() << "cs2cs (proj-bin) is not available";
  // Through PROJ alone (mode 2), and from the built-in 1992 (mode 3).
  for (const char* source : {"PL-1992 (PROJ)", "1992"}) {
    SCOPED_TRACE(source);
    ASSERT_TRUE(session_.PrepareTransformation(Between(source, "WGS 84")));
    EXPECT_TRUE(session_.ResultInDegrees());
    // Degree results are formatted with 8 decimals, while metres are formatted with 3, as in
    // "1.500" below.
    EXPECT_EQ(session_.ResultDecimals(), 8);
    const TransformedPoint point = session_.TransformPoint(X, Y);
    ASSERT_TRUE(point.ok);
    EXPECT_NEAR(point.x, reference->y, 1e-8);  // latitude
    EXPECT_NEAR(point.y, reference->x, 1e-8);  // longitude
    const std::string text = session_.FormatResult(point.x);
    EXPECT_EQ(text.size() - text.find('.') - 1, 8u) << text;
  }
  // A new preparation starts without degrees, also when it fails.
  EXPECT_FALSE(session_.PrepareTransformation(Between("WGS 84", "")));
  EXPECT_FALSE(session_.ResultInDegrees());
  EXPECT_EQ(session_.FormatResult(1.5), "1.500");
}

TEST_F(SessionTest, DegreesDependOnTheTargetSystemNotOnTheNumbers) {
  // A projected result within ±π near the false origin stays metres.
  ASSERT_TRUE(session_.PrepareTransformation(Between("WGS 84", "Blisko początku")));
  EXPECT_FALSE(session_.ResultInDegrees());
  // The point lies 0.00001° north and east of the origin, so x ≈ 1.113 m. Although both results
  // are within ±π, the output stays in metres with 3 decimals.
  const TransformedPoint nearOrigin = session_.TransformPoint(52.00001, 21.00001);
  ASSERT_TRUE(nearOrigin.ok);
  EXPECT_LT(std::abs(nearOrigin.x), M_PI);
  EXPECT_LT(std::abs(nearOrigin.y), M_PI);
  EXPECT_NEAR(nearOrigin.x, 1.113, 0.01);  // 0.00001° of latitude is about 1.11 m
  EXPECT_EQ(session_.FormatResult(nearOrigin.x).size(), std::string("1.113").size());

  // Degrees typed as the source: latitude first.
  ASSERT_TRUE(session_.PrepareTransformation(Between("WGS 84", "UTM 34N")));
  EXPECT_FALSE(session_.ResultInDegrees());
  const TransformedPoint utm = session_.TransformPoint(52.0, 21.0);
  ASSERT_TRUE(utm.ok);
  // Longitude 21 is the central meridian of UTM zone 34, which gives an easting of 500000.
  EXPECT_NEAR(utm.y, 500000, 1e-3);  // on the zone's central meridian
  // The same swapped order as above: lon, lat go in, and the session's x is compared with the
  // reference northing.
  if (const auto reference = test::RunCs2cs(kWgs84, kUtm34, 21.0, 52.0)) {
    EXPECT_NEAR(utm.x, reference->y, 1e-6);
    EXPECT_NEAR(utm.y, reference->x, 1e-6);
  }
}

TEST_F(SessionTest, SamePointTwiceGivesTheSameResult) {
  const struct { TransformationSettings settings; double x, y; } cases[] = {
      {Between("2000/6", "1992"), 5800000, 6500000},
      {Between("1992", "UTM 34N"), 500000, 500000},
      {Between("UTM 34N", "WGS 84"), 5800000, 500000},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(session_.PrepareTransformation(c.settings)) << c.settings.sourceName;
    const TransformedPoint first = session_.TransformPoint(c.x, c.y);
    // A different point in between shows that no state left over from the previous call changes
    // the result, which must be bit-for-bit equal.
    session_.TransformPoint(c.x - 100000, c.y - 50000);
    const TransformedPoint second = session_.TransformPoint(c.x, c.y);
    EXPECT_TRUE(first.ok) << c.settings.sourceName;
    EXPECT_EQ(first.x, second.x);
    EXPECT_EQ(first.y, second.y);
  }
}

TEST_F(SessionTest, PointsThatCannotBeTransformedFail) {
  ASSERT_TRUE(session_.PrepareTransformation(Between("WGS 84", "UTM 34N")));
  // Latitude 91 is out of range; the other two inputs are not finite.
  const double bad[][2] = {{91, 21},
                           {std::numeric_limits<double>::quiet_NaN(), 21},
                           {52, std::numeric_limits<double>::infinity()}};
  for (const auto& p : bad) {
    const TransformedPoint point = session_.TransformPoint(p[0], p[1]);
    EXPECT_FALSE(point.ok) << p[0] << " " << p[1];
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, 0);
  }
  // Built-in formulas: a non-finite input does not come out as a result.
  ASSERT_TRUE(session_.PrepareTransformation(Between("2000/6", "1992")));
  EXPECT_FALSE(session_.TransformPoint(std::nan(""), 6500000).ok);
  // Failed points show no dialog.
  EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(SessionTest, ControlPointKindsHandOverToTheFit) {
  TransformationSettings settings;
  settings.kind = kKindBicubic;
  settings.hausbrandt = true;
  // With a control-point kind, the session hands the kind and the Hausbrandt flag to the fit, and
  // its summary is the fit's own text.
  settings.sourceName = "2000/6";  // not used by control points
  ASSERT_TRUE(session_.PrepareTransformation(settings));
  EXPECT_EQ(fake_.fittedMethod, kKindBicubic);
  EXPECT_TRUE(fake_.fittedHausbrandt);
  EXPECT_EQ(session_.Summary(), "Metoda transformacji: test.");
  EXPECT_FALSE(session_.ResultInDegrees());
  const ExtentWindow window = session_.Window();
  EXPECT_EQ(window.xmin, 5790000);
  EXPECT_EQ(window.ymin, 6490000);
  EXPECT_EQ(window.xmax, 5810000);
  EXPECT_EQ(window.ymax, 6510000);
  // The fake fit gives 10 × 2 = 20 and 20 + 1 = 21.
  const TransformedPoint point = session_.TransformPoint(10, 20);
  EXPECT_TRUE(point.ok);
  EXPECT_EQ(point.x, 20);
  EXPECT_EQ(point.y, 21);

  // A fault while applying the fit, or a non-finite result: (0, 0), not ok.
  fake_.throws = true;
  EXPECT_FALSE(session_.TransformPoint(10, 20).ok);
  fake_.throws = false;
  // An infinite factor makes x infinite, and the session turns that into a failed point at (0, 0).
  fake_.factor = std::numeric_limits<double>::infinity();
  const TransformedPoint infinite = session_.TransformPoint(10, 20);
  EXPECT_FALSE(infinite.ok);
  EXPECT_EQ(infinite.x, 0);

  // No fit: the preparation fails without the systems' box.
  fake_.fits = false;
  EXPECT_FALSE(session_.PrepareTransformation(settings));
  EXPECT_FALSE(session_.TransformPoint(10, 20).ok);
  EXPECT_TRUE(dialogs_.Shown().empty());

  // Without a control-point fit plugged in, and with a code outside 0..5.
  session_.SetControlPoints(nullptr);
  EXPECT_FALSE(session_.PrepareTransformation(settings));
  settings.kind = 6;
  EXPECT_FALSE(session_.PrepareTransformation(settings));
}

TEST(GlobalCorrectionsTest, OnlyForBuiltIn1965Systems) {
  struct Case {
    const char* source;
    const char* target;
    bool apply;
  };
  // The flag is true whenever either side is a built-in 1965 zone. A catalogue-only name does not
  // count even if it contains 1965, and empty names give false.
  const Case cases[] = {
      {"1965/3", "1992", true},        {"2000/7", "1965/5", true},
      {"1965/1", "1965/2", true},      {"2000/7", "1992", false},
      {"Układ 1965 lokalny", "1992", false},  // not built-in: its kor65 option decides
      {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GlobalCorrectionsApply(c.source, c.target), c.apply) << c.source << " " << c.target;
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Between-systems and code 6 have no fit method. Each method name maps back to its kind code, and
// names match only in lower case.
TEST(TransformationKindTest, OneTableJoinsCodeMethodAndName) {
  struct Case {
    int code;
    std::optional<FitMethod> method;
    const char* name;
  } cases[] = {
      {kKindBetweenSystems, std::nullopt, nullptr}, {kKindHelmert, FitMethod::Helmert, "helmert"},
      {kKindBicubic, FitMethod::Bicubic, "bicubic"}, {kKindBilinear, FitMethod::Bilinear, "bilinear"},
      {6, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitMethodOfKind(c.code), c.method) << c.code;
    if (c.name) {
      EXPECT_EQ(KindOfMethodName(c.name), c.code) << c.name;
    }
  }
  EXPECT_FALSE(KindOfMethodName("Helmert").has_value());  // names are lower case
}

}  // namespace
}  // namespace velmora
