/*
 * Tests ProjTransformer, which takes a source and a target definition in numbered slots through
 * SetDefinition and then moves an X/Y pair in place with Transform. The first test compares it
 * point by point with the cs2cs tool for the same definition texts. The others check fixed
 * expectations: a datum shift only when both ends carry parameters, the expansion of classic datum
 * names, the geographic flag per slot, rejected definitions, points a projection cannot take, and
 * replacing or releasing definitions. Every test builds its own transformer, so no state carries
 * from one to the next.
 */
#include "systems/ProjTransformer.h"

#include <gtest/gtest.h>

#include <string>

#include "systems/ProjCs2cs.h"
#include "systems/ProjDatums.h"

namespace velmora {
namespace {

// Carries +towgs84 with seven zero terms, so it has datum parameters that move nothing;
// kPl1992NoDatum is the same projection without them.
constexpr const char* kPl1992 =
    "+proj=tmerc +lat_0=0 +lon_0=19 +k=0.9993 +x_0=500000 +y_0=-5300000 +ellps=GRS80 "
    "+towgs84=0,0,0,0,0,0,0 +units=m +no_defs";
constexpr const char* kPl1992NoDatum =
    "+proj=tmerc +lat_0=0 +lon_0=19 +k=0.9993 +x_0=500000 +y_0=-5300000 +ellps=GRS80 +units=m";
// These seven terms are the shift the datum-shift test expects to move a point by more than 50 m,
// and only when both ends of the pair carry parameters; the NoDatum twin below drops them.
constexpr const char* kPl1942Zone21 =
    "+proj=tmerc +lat_0=0 +lon_0=21 +k=1 +x_0=7500000 +y_0=0 +ellps=krass "
    "+towgs84=33.4,-146.6,-76.3,-0.359,-0.053,0.844,-0.84 +units=m +no_defs";
constexpr const char* kPl1942Zone21NoDatum =
    "+proj=tmerc +lat_0=0 +lon_0=21 +k=1 +x_0=7500000 +y_0=0 +ellps=krass +units=m";
constexpr const char* kUtm34 = "+proj=utm +zone=34 +ellps=WGS84 +towgs84=0,0,0 +units=m";
constexpr const char* kWgs84 = "+proj=longlat +datum=WGS84 +no_defs";
// ExpandClassicDatum must turn this text into kPotsdamWritten exactly, so the "classic datum name"
// case gives the transformer the written-out form.
constexpr const char* kPotsdamLongLat = "+proj=longlat +datum=potsdam";
constexpr const char* kPotsdamWritten =
    "+proj=longlat +ellps=bessel +towgs84=598.1,73.7,418.2,0.202,0.045,-2.455,6.7";

// One comparison: definitions for both ends, an input point, and how close the wrapper must come
// to cs2cs. X and Y are in geodetic order, the reverse of the order cs2cs reads and writes.
struct ReferenceCase {
  const char* what;
  const char* source;
  const char* target;
  double X, Y;        // geodetic order: northing/latitude, easting/longitude
  double tolerance;   // in the target's units
};

// Each pair is transformed by the wrapper and by cs2cs for the same two texts.
const ReferenceCase kReferenceCases[] = {
    {"Helmert at both ends", kPl1992, kPl1942Zone21, 500000.0, 600000.0, 1e-6},
    {"no datum at either end, different ellipsoids", kPl1992NoDatum, kPl1942Zone21NoDatum,
     500000.0, 600000.0, 1e-6},
    {"projected to WGS 84 degrees", kPl1992, kWgs84, 480123.456, 612345.678, 1e-10},
    {"degrees to UTM", kWgs84, kUtm34, 52.25, 21.5, 1e-6},
    {"classic datum name", kPotsdamWritten, kPl1992, 51.0, 14.5, 1e-6},
};

TEST(ProjTransformerTest, AgreesWithCs2csForTheSameDefinitions) {
  for (const auto& c : kReferenceCases) {
    SCOPED_TRACE(c.what);
    // cs2cs takes easting/longitude first, so the point goes in as (Y, X) and its y comes back to
    // be compared with X.
    const auto reference = test::RunCs2cs(c.source, c.target, c.Y, c.X);
    // GTEST_SKIP returns from the whole test, so when cs2cs is missing no later case runs either.
    if (!reference) GTEST_SKIP() << "cs2cs (proj-bin) is not available";
    ProjTransformer proj;
    std::string error;
    ASSERT_TRUE(proj.SetDefinition(ProjTransformer::kSourceSlot, c.source, error)) << error;
    ASSERT_TRUE(proj.SetDefinition(ProjTransformer::kTargetSlot, c.target, error)) << error;
    double X = c.X, Y = c.Y;
    // Transform overwrites X and Y with the result, in the same geodetic order.
    ASSERT_TRUE(proj.Transform(X, Y));
    EXPECT_NEAR(X, reference->y, c.tolerance);
    EXPECT_NEAR(Y, reference->x, c.tolerance);
  }
}

// The classic interface made no datum shift when either end lacked datum
// parameters: +towgs84 at one end only must give the same point as at neither.
TEST(ProjTransformerTest, DatumShiftOnlyWhenBothEndsCarryParameters) {
  // A fresh transformer per pair keeps one run's operation out of the next; EXPECT_* is used
  // because ASSERT_* cannot be used in a lambda that returns a value.
  auto run = [](const char* source, const char* target) {
    ProjTransformer proj;
    std::string error;
    EXPECT_TRUE(proj.SetDefinition(1, source, error)) << error;
    EXPECT_TRUE(proj.SetDefinition(2, target, error)) << error;
    double X = 500000, Y = 600000;
    EXPECT_TRUE(proj.Transform(X, Y));
    return std::pair{X, Y};
  };
  // The four pairings are parameters at neither end, at the source only, at the target only, and
  // at both; only the last may differ from the first.
  const auto neither = run(kPl1992NoDatum, kPl1942Zone21NoDatum);
  const auto sourceOnly = run(kPl1992, kPl1942Zone21NoDatum);
  const auto targetOnly = run(kPl1992NoDatum, kPl1942Zone21);
  const auto both = run(kPl1992, kPl1942Zone21);
  EXPECT_NEAR(sourceOnly.first, neither.first, 1e-6);
  EXPECT_NEAR(sourceOnly.second, neither.second, 1e-6);
  EXPECT_NEAR(targetOnly.first, neither.first, 1e-6);
  EXPECT_NEAR(targetOnly.second, neither.second, 1e-6);
  // The 1942 Helmert moves the point by some 100 m.
  EXPECT_GT(std::abs(both.second - neither.second), 50.0);
}

// Per the expectations below, a datum found in the table is removed from the text and its
// ellipsoid and towgs84 terms are appended after the remaining tokens.
TEST(ProjTransformerTest, ClassicDatumNamesAreWrittenOut) {
  EXPECT_EQ(ExpandClassicDatum(kPotsdamLongLat), kPotsdamWritten);
  EXPECT_EQ(ExpandClassicDatum("+proj=longlat +datum=WGS84 +no_defs"),
            "+proj=longlat +no_defs +ellps=WGS84 +towgs84=0,0,0");
  // Explicit parameters win over the datum's own.
  EXPECT_EQ(ExpandClassicDatum("+proj=longlat +datum=potsdam +ellps=GRS80 +towgs84=1,2,3"),
            "+proj=longlat +ellps=GRS80 +towgs84=1,2,3");
  // Names outside the table, and texts without a datum, are left alone.
  EXPECT_EQ(ExpandClassicDatum("+proj=longlat +datum=NAD27"), "+proj=longlat +datum=NAD27");
  // kPl1992 has no +datum token, so it comes back unchanged.
  EXPECT_EQ(ExpandClassicDatum(kPl1992), kPl1992);
}

// Both the longlat and the latlong spelling count as geographic; projected and geocentric
// definitions do not.
TEST(ProjTransformerTest, ReportsWhetherASlotIsGeographic) {
  struct Case {
    const char* definition;
    bool geographic;
  };
  const Case cases[] = {
      {kWgs84, true},
      {"+proj=longlat +ellps=krass +towgs84=33.4,-146.6,-76.3", true},
      {"+proj=latlong +ellps=GRS80", true},
      {kPl1992, false},
      {"+proj=merc +a=6378137 +b=6378137 +lat_ts=0.0 +lon_0=0.0 +x_0=0.0 +y_0=0.0 +k=1.0 "
       "+units=m +nadgrids=@null +wktext +no_defs",
       false},
      {"+proj=geocent +ellps=GRS80", false},
  };
  for (const auto& c : cases) {
    ProjTransformer proj;
    std::string error;
    // Only slot 2 is set: IsGeographic answers for one slot without the other being defined.
    ASSERT_TRUE(proj.SetDefinition(2, c.definition, error)) << c.definition << ": " << error;
    EXPECT_EQ(proj.IsGeographic(2), c.geographic) << c.definition;
  }
}

TEST(ProjTransformerTest, RejectedDefinitionGivesTheLibrarysMessage) {
  // Empty and all-blank texts must be refused like an unknown projection or ellipsoid, and the
  // error text must be filled in each case.
  const char* rejected[] = {"+proj=nosuchprojection +ellps=GRS80", "", "   ",
                            "+proj=tmerc +ellps=nosuchellipsoid"};
  for (const char* definition : rejected) {
    ProjTransformer proj;
    std::string error;
    EXPECT_FALSE(proj.SetDefinition(1, definition, error)) << definition;
    EXPECT_FALSE(error.empty()) << definition;
    EXPECT_FALSE(proj.HasDefinition(1));
    double X = 1, Y = 2;
    // With no accepted definition Transform fails and must leave the pair untouched, as the exact
    // 1 and 2 below check.
    EXPECT_FALSE(proj.Transform(X, Y));
    EXPECT_EQ(X, 1);
    EXPECT_EQ(Y, 2);
  }
}

TEST(ProjTransformerTest, PointOutsideTheProjectionFails) {
  ProjTransformer proj;
  std::string error;
  ASSERT_TRUE(proj.SetDefinition(1, kWgs84, error)) << error;
  ASSERT_TRUE(proj.SetDefinition(2, "+proj=merc +ellps=WGS84 +towgs84=0,0,0", error)) << error;
  double X = 91, Y = 10;  // beyond the pole
  // Latitude 91 cannot be projected to Mercator, so Transform reports failure instead of giving a
  // point.
  EXPECT_FALSE(proj.Transform(X, Y));
  // The same transformer still works after a failed point: a failure does not spoil the operation.
  X = 52;
  Y = 10;
  EXPECT_TRUE(proj.Transform(X, Y));
}

TEST(ProjTransformerTest, ReplacingADefinitionRebuildsTheOperation) {
  ProjTransformer proj;
  std::string error;
  ASSERT_TRUE(proj.SetDefinition(1, kPl1992, error));
  ASSERT_TRUE(proj.SetDefinition(2, kPl1992, error));
  double X = 500000, Y = 600000;
  ASSERT_TRUE(proj.Transform(X, Y));
  // Identical definitions at both ends give back the input point.
  EXPECT_NEAR(X, 500000, 1e-6);
  EXPECT_NEAR(Y, 600000, 1e-6);
  // Replacing only slot 2 must rebuild the operation, so the next Transform yields degrees: about
  // 52.36 latitude in X and 20.47 longitude in Y.
  ASSERT_TRUE(proj.SetDefinition(2, kWgs84, error));
  EXPECT_TRUE(proj.IsGeographic(2));
  ASSERT_TRUE(proj.Transform(X, Y));
  EXPECT_NEAR(X, 52.36, 0.01);
  EXPECT_NEAR(Y, 20.47, 0.01);
  // After Release no slot holds a definition, so Transform fails again.
  proj.Release();
  EXPECT_FALSE(proj.HasDefinition(1));
  EXPECT_FALSE(proj.Transform(X, Y));
}

}  // namespace
}  // namespace velmora
