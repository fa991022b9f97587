// Every system of the shipped catalogue goes to WGS 84 and back through the
// engine: its definition is accepted, the mode fits the names, and the centre
// of its extent lands in Poland and returns to itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/ScriptedDialogs.h"
#include "systems/Catalogue.h"
#include "systems/Engine.h"

namespace velmora {
namespace {

constexpr const char* kWgs84Name = "WGS 84";
// Poland with a margin, in degrees.
constexpr double kMinLatitude = 48.5, kMaxLatitude = 55.5;
constexpr double kMinLongitude = 13.5, kMaxLongitude = 24.5;
constexpr double kRoundTripMetres = 1e-3;
constexpr double kRoundTripDegrees = 1e-8;

TEST(EngineShippedCatalogueTest, EverySystemGoesToWgs84AndBack) {
  ScriptedDialogs dialogs;
  Catalogue catalogue(&dialogs);
  catalogue.UseCatalogueFile(std::string(VELMORA_SOURCE_DATA) + "/proj.txt");
  CorrectionTableSet corrections;
  TransformationEngine engine(corrections);
  const auto names = catalogue.ListSystemNames();
  ASSERT_GE(names.size(), 17u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const SystemExtent extent = catalogue.GetSystemExtent(name);
    ASSERT_TRUE(extent.found);
    const double X0 = (extent.xmin + extent.xmax) / 2, Y0 = (extent.ymin + extent.ymax) / 2;

    ASSERT_TRUE(PrepareBetweenSystems(engine, catalogue, name, kWgs84Name, false));
    EXPECT_EQ(engine.Mode(), IsBuiltInSystem(name) ? EngineMode::BuiltInToProj : EngineMode::Proj);
    EXPECT_TRUE(engine.ResultIsGeographic());
    double X = X0, Y = Y0;
    ASSERT_TRUE(engine.TransformBySystems(X, Y));
    EXPECT_GT(X, kMinLatitude);
    EXPECT_LT(X, kMaxLatitude);
    EXPECT_GT(Y, kMinLongitude);
    EXPECT_LT(Y, kMaxLongitude);

    ASSERT_TRUE(PrepareBetweenSystems(engine, catalogue, kWgs84Name, name, false));
    ASSERT_TRUE(engine.TransformBySystems(X, Y));
    const double tolerance = engine.ResultIsGeographic() ? kRoundTripDegrees : kRoundTripMetres;
    EXPECT_NEAR(X, X0, tolerance);
    EXPECT_NEAR(Y, Y0, tolerance);
  }
  EXPECT_TRUE(dialogs.Shown().empty());
}

}  // namespace
}  // namespace velmora
