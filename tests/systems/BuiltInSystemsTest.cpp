// Built-in Polish systems: names, worked values, round trips, bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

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
      "1965/1", "1965/2", "1965/3", "1965/4", "1965/5", "GUGiK-80", "2000/5", "2000/6", "2000/7",
      "2000/8", "1992", "1942/15", "1942/18", "1942/21", "1942/24", "1942/15(6)", "1942/21(6)"};
  for (const auto& name : names) {
    BuiltInParameters p;
    ASSERT_TRUE(LoadBuiltInSystem(name, false, p)) << name;
    const bool grs80 = name.starts_with("2000/") || name == "1992";
    EXPECT_EQ(p.Frame, grs80 ? FrameCode::Pl1992 : FrameCode::Pulkovo42) << name;
    EXPECT_EQ(p.Ellipsoid.a, grs80 ? 6378137.0L : 6378245.0L) << name;
    EXPECT_EQ(p.Stereographic, name == "GUGiK-80" || (name.starts_with("1965/") && name != "1965/5"))
        << name;
  }
  BuiltInParameters p;
  ASSERT_TRUE(LoadBuiltInSystem("2000/6 ETRF89", false, p));
  EXPECT_EQ(p.Frame, FrameCode::Etrf89);
  EXPECT_EQ(p.CentralMeridian, 18.0L);
  ASSERT_TRUE(LoadBuiltInSystem("1992 ETRF89", false, p));
  EXPECT_EQ(p.Frame, FrameCode::Etrf89);
  EXPECT_EQ(p.FalseNorthing, -5300000.0L);

  for (const char* unknown : {"2000/9", "1965/6", "1942/21 ETRF89", "2000/6 etrf89", "", "1992x",
                              "GUGIK-80", " 1992"}) {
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

}  // namespace
}  // namespace velmora
