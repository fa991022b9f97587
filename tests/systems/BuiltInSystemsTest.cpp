// Built-in Polish systems: names, worked values, round trips, bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "BuiltInZoneGrid.h"
#include "systems/BuiltInSystems.h"

namespace velmora {
namespace {

constexpr double kMillimetre = 1e-3;

BuiltInParameters Load(const std::string& name, bool corrections = false) {
  BuiltInParameters p;
  EXPECT_TRUE(LoadBuiltInSystem(name, corrections, p)) << name;
  return p;
}

struct Point {
  double x;
  double y;
};

Point Chain(const std::string& from, const std::string& to, Point in, bool corrections = false) {
  BuiltInChain(Load(from, corrections), Load(to, corrections), in.x, in.y);
  return in;
}

TEST(BuiltInSystemsLoad, KnowsTheSeventeenNamesAndTheEtrf89Variants) {
  const std::vector<std::string> names = {
      "1965/1",  "1965/2",  "1965/3",  "1965/4",     "1965/5",    "GUGiK-80",
      "2000/5",  "2000/6",  "2000/7",  "2000/8",     "1992",      "1942/15",
      "1942/18", "1942/21", "1942/24", "1942/15(6)", "1942/21(6)"};
  for (const auto& name : names) {
    BuiltInParameters p;
    ASSERT_TRUE(LoadBuiltInSystem(name, false, p)) << name;
    const bool grs80 = name.starts_with("2000/") || name == "1992";
    EXPECT_EQ(p.Frame, grs80 ? FrameCode::Pl1992 : FrameCode::Pulkovo42) << name;
    EXPECT_EQ(p.Ellipsoid.a, grs80 ? 6378137.0L : 6378245.0L) << name;
    EXPECT_EQ(p.Stereographic,
              name == "GUGiK-80" || (name.starts_with("1965/") && name != "1965/5"))
        << name;
  }
  BuiltInParameters p;
  ASSERT_TRUE(LoadBuiltInSystem("2000/6 ETRF89", false, p));
  EXPECT_EQ(p.Frame, FrameCode::Etrf89);
  EXPECT_EQ(p.CentralMeridian, 18.0L);
  ASSERT_TRUE(LoadBuiltInSystem("1992 ETRF89", false, p));
  EXPECT_EQ(p.Frame, FrameCode::Etrf89);
  EXPECT_EQ(p.FalseNorthing, -5300000.0L);

  for (const char* unknown :
       {"2000/9", "1965/6", "1942/21 ETRF89", "2000/6 etrf89", "", "1992x", "GUGIK-80", " 1992"}) {
    EXPECT_FALSE(LoadBuiltInSystem(unknown, false, p)) << unknown;
  }
}

TEST(BuiltInSystemsLoad, CorrectionsOnlyFor1965NamesWhenWanted) {
  BuiltInParameters p;
  ASSERT_TRUE(LoadBuiltInSystem("1965/3", true, p));
  EXPECT_TRUE(p.Corrections1965);
  EXPECT_EQ(p.Zone1965, 3);
  ASSERT_TRUE(LoadBuiltInSystem("1965/3", false, p));
  EXPECT_FALSE(p.Corrections1965);
  ASSERT_TRUE(LoadBuiltInSystem("1992", true, p));
  EXPECT_FALSE(p.Corrections1965);
  ASSERT_TRUE(LoadBuiltInSystem("GUGiK-80", true, p));
  EXPECT_FALSE(p.Corrections1965);
}

TEST(BuiltInChainWorkedValues, From2000Zone7To1992And1942AndBack) {
  const Point start{5762899.772, 7500000.000};
  const Point in1992 = Chain("2000/7", "1992", start);
  EXPECT_NEAR(in1992.x, 461197.242, kMillimetre / 2);
  EXPECT_NEAR(in1992.y, 637253.161, kMillimetre / 2);
  const Point in1942 = Chain("2000/7", "1942/21", start);
  EXPECT_NEAR(in1942.x, 5763474.732, kMillimetre / 2);
  EXPECT_NEAR(in1942.y, 7500124.147, kMillimetre / 2);

  const Point back1992 = Chain("1992", "2000/7", in1992);
  EXPECT_NEAR(back1992.x, start.x, 1e-4);
  EXPECT_NEAR(back1992.y, start.y, 1e-4);
  // The two frame-shift directions are not exact inverses: within a millimetre.
  const Point back1942 = Chain("1942/21", "2000/7", in1942);
  EXPECT_NEAR(back1942.x, start.x, kMillimetre);
  EXPECT_NEAR(back1942.y, start.y, kMillimetre);
}

double RoundTripError(const BuiltInParameters& system, const BuiltInParameters& via,
                      const test::GridPoint& g) {
  double x = g.x, y = g.y;
  BuiltInChain(system, via, x, y);
  BuiltInChain(via, system, x, y);
  return std::hypot(x - g.x, y - g.y);
}

TEST(BuiltInChainRoundTrip, TransverseMercatorSystemsReturnBelowATenthOfAMillimetre) {
  constexpr double kBound = 1e-4;
  for (const std::string& name : test::TransverseMercatorNames()) {
    const BuiltInParameters system = Load(name);
    // Through geodetic coordinates only, and through another plane of the frame.
    const BuiltInParameters via =
        Load(system.Frame == FrameCode::Pulkovo42 ? "1942/21(6)" : "1992");
    double largest = 0;
    for (const auto& g : test::ZoneGrid(name)) {
      largest =
          std::max({largest, RoundTripError(system, system, g), RoundTripError(system, via, g)});
    }
    EXPECT_LT(largest, kBound) << name;
  }
}

// The stereographic inverse is the series of w = 2R·atan(z / 2R) cut after a
// few terms; the first term left out is about |z|⁵ / (80R⁴), and a round trip
// meets it twice (measured: 0.15 mm at 100 km from the centre, 1.1 mm at
// 150 km, 4.8 mm at 200 km, 15 mm at 250 km, 38 cm at the far corners of the
// GUGiK-80 extent, which spans the whole country).
TEST(BuiltInChainRoundTrip, StereographicSystemsReturnWithinTheSeriesTruncation) {
  constexpr double kTwiceTheLeadingOmittedTerm = 2.2;
  constexpr double kArithmetic = 1e-5;
  constexpr double kZoneRadius = 200e3;
  constexpr double kFewMillimetres = 5e-3;
  constexpr int kDirections = 36;
  for (const std::string& name : test::StereographicNames()) {
    const BuiltInParameters system = Load(name);
    const double centreX = static_cast<double>(system.FalseNorthing);
    const double centreY = static_cast<double>(system.FalseEasting);
    const double r4 = std::pow(static_cast<double>(system.SphereRadius), 4);
    for (const auto& g : test::ZoneGrid(name)) {
      const double z =
          std::hypot(g.x - centreX, g.y - centreY) / static_cast<double>(system.ScaleFactor);
      const double bound = kTwiceTheLeadingOmittedTerm * std::pow(z, 5) / (80 * r4) + kArithmetic;
      EXPECT_LT(RoundTripError(system, system, g), bound) << name << " " << g.x << " " << g.y;
    }
    for (int k = 0; k < kDirections; ++k) {
      const double angle = 2 * std::numbers::pi * k / kDirections;
      const test::GridPoint g{centreX + kZoneRadius * std::cos(angle),
                              centreY + kZoneRadius * std::sin(angle)};
      EXPECT_LT(RoundTripError(system, system, g), kFewMillimetres)
          << name << " " << g.x << " " << g.y;
    }
  }
}

TEST(BuiltInChain, CentralMeridianKeepsTheFalseEastingExactly) {
  for (const std::string& name : test::TransverseMercatorNames()) {
    const BuiltInParameters p = Load(name);
    for (long double latitude : {49.0L, 52.0L, 54.9L}) {
      long double x = 0, y = 0;
      BuiltInForward(p, latitude, p.CentralMeridian, x, y);
      EXPECT_EQ(y, p.FalseEasting) << name << " " << static_cast<double>(latitude);
    }
  }
  // And through a chain within one frame: 1942/21 -> 1942/21(6) share λ0.
  const Point moved = Chain("1942/21", "1942/21(6)", {5763474.732, 7500000.0});
  EXPECT_EQ(moved.y, 4500000.0);
  EXPECT_NEAR(moved.x, 5763474.732, 1e-6);
}

TEST(BuiltInChain, Etrf89VariantDiffersByTheFrameShiftOnly) {
  const Point start{5800000.0, 6500000.0};
  const Point shifted = Chain("2000/6", "2000/6 ETRF89", start);
  const double moved = std::hypot(shifted.x - start.x, shifted.y - start.y);
  EXPECT_GT(moved, 0.01);
  EXPECT_LT(moved, 0.10);
  const Point back = Chain("2000/6 ETRF89", "2000/6", shifted);
  EXPECT_NEAR(back.x, start.x, 1e-4);
  EXPECT_NEAR(back.y, start.y, 1e-4);
  // 1992 ETRF89 and 2000/6 ETRF89 share the frame: no shift between them.
  const Point via1992 =
      Chain("1992 ETRF89", "2000/6 ETRF89", Chain("2000/6 ETRF89", "1992 ETRF89", start));
  EXPECT_NEAR(via1992.x, start.x, 1e-6);
  EXPECT_NEAR(via1992.y, start.y, 1e-6);
}

// The six frame shifts pinned at one geocentric point some 200 km from the
// ETRF89 shift's centre, where every coefficient moves the result by more
// than the tolerance. Expected values evaluated by hand from the published
// formulas (decimal arithmetic): a swapped sign of a small rotation term that
// is consistent in both directions survives every round trip, but not this.
TEST(FrameShifts, EachShiftMatchesItsPublishedFormulaAtAPoint) {
  constexpr long double kX = 3500000, kY = 1500000, kZ = 5100000;
  const struct {
    FrameCode from, to;
    long double x, y, z;
  } cases[] = {
      {FrameCode::Etrf89, FrameCode::Pl1992, 3499999.980589L, 1499999.958972L, 5099999.941752L},
      {FrameCode::Pl1992, FrameCode::Etrf89, 3500000.019411L, 1500000.041028L, 5100000.058248L},
      {FrameCode::Pulkovo42, FrameCode::Pl1992, 3500023.046816L, 1499875.346262L, 5099917.714040L},
      {FrameCode::Pl1992, FrameCode::Pulkovo42, 3499976.953695L, 1500124.653793L, 5100082.286252L},
      {FrameCode::Etrf89, FrameCode::Pulkovo42, 3499976.934284L, 1500124.612765L, 5100082.228004L},
      {FrameCode::Pulkovo42, FrameCode::Etrf89, 3500023.066232L, 1499875.387289L, 5099917.772277L},
  };
  for (const auto& c : cases) {
    long double x = kX, y = kY, z = kZ;
    ShiftFrame(c.from, c.to, x, y, z);
    const std::string shift =
        std::to_string(static_cast<int>(c.from)) + " -> " + std::to_string(static_cast<int>(c.to));
    EXPECT_NEAR(static_cast<double>(x), static_cast<double>(c.x), 2e-6) << shift;
    EXPECT_NEAR(static_cast<double>(y), static_cast<double>(c.y), 2e-6) << shift;
    EXPECT_NEAR(static_cast<double>(z), static_cast<double>(c.z), 2e-6) << shift;
  }
}

TEST(BuiltInChain, BadInputEndsNonFiniteWithoutHanging) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::vector<std::string> names = {"2000/7", "1992 ETRF89", "1942/21",
                                          "1965/1", "1965/5",      "GUGiK-80"};
  const std::vector<Point> bad = {
      {kNaN, 7500000}, {5800000, kNaN}, {kInf, 7500000}, {5800000, -kInf}, {kNaN, kNaN}};
  for (const auto& from : names) {
    for (const auto& to : names) {
      for (const Point& p : bad) {
        const Point out = Chain(from, to, p, true);
        EXPECT_FALSE(std::isfinite(out.x) && std::isfinite(out.y)) << from << " -> " << to;
      }
      // Far outside every zone, or absurdly large: any result, but an end.
      for (const Point& p :
           {Point{1e300, 1e300}, Point{-1e18, 5e17}, Point{0, 0}, Point{5.8e6, 2e7}}) {
        Chain(from, to, p, true);
      }
    }
  }
}

// A northing past the pole, or a point more than a quarter turn from the
// central meridian, has no place on the ellipsoid: the chain must not turn it
// into an ordinary-looking coordinate.
TEST(BuiltInChain, PointsOutsideTheProjectionDomainEndNonFinite) {
  const struct { const char* from; const char* to; Point p; } cases[] = {
      {"2000/7", "1992", {2.0e7, 7500000}},
      {"2000/7", "1992", {-2.0e7, 7500000}},
      {"1992", "2000/7", {5.0e7, 500000}},
      {"1942/21", "2000/7", {2.1e7, 7500000}},
  };
  for (const auto& c : cases) {
    const Point out = Chain(c.from, c.to, c.p, false);
    EXPECT_FALSE(std::isfinite(out.x) && std::isfinite(out.y))
        << c.from << " -> " << c.to << " " << c.p.x << " " << c.p.y << ": " << out.x << " " << out.y;
  }
}

}  // namespace
}  // namespace velmora
