// The program's evaluation of the built-in chain (Clenshaw sums, angle
// identities, double-precision elementary functions) against the formulas
// written out term by term in extended precision: it may differ by no more
// than 0.01 mm anywhere in the zones; it is in fact far closer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BuiltInZoneGrid.h"
#include "LiteralChain.h"
#include "systems/BuiltInSystems.h"

namespace velmora {
namespace {

constexpr double kAllowed = 1e-5;   // 0.01 mm
constexpr double kObserved = 2e-8;  // measured 3.8e-9 m (x86-64, glibc 2.36)

TEST(BuiltInFastEvaluation, MatchesTheTermByTermFormulasInEveryZoneAndFrame) {
  std::vector<std::string> names = test::TransverseMercatorNames();
  names.insert(names.end(), test::StereographicNames().begin(), test::StereographicNames().end());
  const std::vector<std::string> targets = {"1992", "1992 ETRF89", "1942/21", "1965/2", "GUGiK-80"};
  double largest = 0;
  for (const std::string& from : names) {
    const BuiltInParameters source = test::LoadSystem(from);
    for (const std::string& to : targets) {
      const BuiltInParameters target = test::LoadSystem(to);
      for (const auto& g : test::ZoneGrid(from, 7)) {
        double x = g.x, y = g.y;
        BuiltInChain(source, target, x, y);
        double lx = g.x, ly = g.y;
        test::literal::Chain(source, target, lx, ly);
        const double d = std::hypot(x - lx, y - ly);
        largest = std::max(largest, d);
        ASSERT_LT(d, kAllowed) << from << " -> " << to << " at " << g.x << " " << g.y;
      }
    }
  }
  EXPECT_LT(largest, kObserved);
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", largest);
  RecordProperty("largest_difference_m", text);
}

}  // namespace
}  // namespace velmora
