// The catalogue shipped with the program: every definition is accepted by
// PROJ, every built-in system is listed, and a typical point of each zone is
// recognised as the system that the file's order puts first for it.
#include <proj.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "systems/Catalogue.h"

namespace velmora {
namespace {

const std::string kShippedCatalogue = std::string(VELMORA_SOURCE_DATA) + "/proj.txt";

struct PjDeleter {
  void operator()(PJ* pj) const { proj_destroy(pj); }
};
using PjPtr = std::unique_ptr<PJ, PjDeleter>;

// A catalogue definition as the coordinate system PROJ makes of it.
PjPtr CreateCrs(const std::string& definition) {
  const std::string text =
      definition.find("+type=crs") == std::string::npos ? definition + " +type=crs" : definition;
  return PjPtr(proj_create(PJ_DEFAULT_CTX, text.c_str()));
}

Catalogue ShippedCatalogue() {
  Catalogue catalogue;
  catalogue.UseCatalogueFile(kShippedCatalogue);
  return catalogue;
}

TEST(ShippedCatalogue, EveryListedDefinitionIsACoordinateSystemForProj) {
  Catalogue catalogue = ShippedCatalogue();
  const auto names = catalogue.ListSystemNames();
  ASSERT_FALSE(names.empty());
  for (const auto& name : names) {
    const std::string definition = catalogue.ReadSystemDefinitions(name, name).sourceDefinition;
    ASSERT_FALSE(definition.empty()) << name;
    PjPtr crs = CreateCrs(definition);
    ASSERT_NE(crs, nullptr) << name << ": " << definition << ": "
                            << proj_context_errno_string(
                                   PJ_DEFAULT_CTX, proj_context_errno(PJ_DEFAULT_CTX));
    EXPECT_TRUE(proj_is_crs(crs.get())) << name;
  }
}

TEST(ShippedCatalogue, ListsEveryBuiltInSystemOnceWithAnExtent) {
  Catalogue catalogue = ShippedCatalogue();
  std::map<std::string, int> listed;
  for (const auto& name : catalogue.ListSystemNames()) ++listed[name];
  for (const auto& [name, count] : listed) EXPECT_EQ(count, 1) << name;

  std::vector<std::string> wanted = BuiltInSystemNames();
  for (const char* name : {"2000/5", "2000/6", "2000/7", "2000/8", "1992"}) {
    wanted.push_back(std::string(name) + std::string(kEtrf89Suffix));
  }
  for (const char* name : {"WGS 84", "ETRS89", "ETRS89 / UTM 33N", "ETRS89 / UTM 34N",
                           "ETRS89 / UTM 35N", "Google Projection"}) {
    wanted.push_back(name);
  }
  for (const auto& name : wanted) {
    EXPECT_EQ(listed.count(name), 1u) << name;
    const SystemExtent e = catalogue.GetSystemExtent(name);
    EXPECT_TRUE(e.found) << name;
    EXPECT_LT(e.xmin, e.xmax) << name;
    EXPECT_LT(e.ymin, e.ymax) << name;
  }
}

// Projects a WGS 84 latitude and longitude into a catalogue definition; the
// result is in the program's order (X northing or latitude, Y easting).
bool Project(const std::string& definition, double latitude, double longitude, double& x,
             double& y) {
  PjPtr wgs84 = CreateCrs("+proj=longlat +datum=WGS84 +no_defs");
  PjPtr target = CreateCrs(definition);
  if (!wgs84 || !target) return false;
  PjPtr operation(proj_create_crs_to_crs_from_pj(PJ_DEFAULT_CTX, wgs84.get(), target.get(),
                                                 nullptr, nullptr));
  if (!operation) return false;
  const PJ_COORD out = proj_trans(operation.get(), PJ_FWD, proj_coord(longitude, latitude, 0, 0));
  x = out.xy.y;
  y = out.xy.x;
  return std::isfinite(x) && std::isfinite(y);
}

TEST(ShippedCatalogue, TypicalPointOfEachZoneIsRecognisedAsTheSystemListedFirstForIt) {
  struct Case {
    const char* system;
    double latitude, longitude;  // the middle of the system's part of Poland
    const char* recognised;
  };
  const Case cases[] = {
      {"2000/5", 51.945, 15.32, "2000/5"},
      {"2000/6", 51.945, 18.0, "2000/6"},
      {"2000/7", 51.945, 21.0, "2000/7"},
      {"2000/8", 51.945, 23.325, "2000/8"},
      {"1965/1", 50.67, 21.075, "1965/1"},
      {"1965/2", 52.92, 21.475, "1965/2"},
      {"1965/3", 53.525, 17.07, "1965/3"},
      {"1965/4", 51.365, 16.615, "1965/4"},
      {"1965/5", 50.365, 19.0, "1965/5"},
      {"1992", 51.945, 19.145, "1992"},
      // Same projection a few centimetres apart: the default frame comes first.
      {"2000/5 ETRF89", 51.945, 15.32, "2000/5"},
      {"2000/8 ETRF89", 51.945, 23.325, "2000/8"},
      {"1992 ETRF89", 51.945, 19.145, "1992"},
      // Same area and false eastings as the 2000 zones, northings 600 m apart.
      {"1942/15", 51.945, 15.32, "2000/5"},
      {"1942/18", 51.945, 18.0, "2000/6"},
      {"1942/21", 51.945, 21.0, "2000/7"},
      {"1942/24", 51.945, 23.325, "2000/8"},
      // Whole-country systems around the same coordinates as 1992.
      {"GUGiK-80", 51.945, 19.145, "1992"},
      // The 1965 zones come first where their ranges overlap the 6-degree zones.
      {"1942/15(6)", 51.945, 16.07, "1965/4"},
      {"1942/21(6)", 51.945, 21.075, "1965/2"},
      {"WGS 84", 51.945, 19.145, "WGS 84"},
      {"ETRS89", 51.945, 19.145, "WGS 84"},
      {"ETRS89 / UTM 34N", 51.945, 21.0, "ETRS89 / UTM 34N"},
      {"ETRS89 / UTM 33N", 51.945, 16.07, "ETRS89 / UTM 34N"},
      {"ETRS89 / UTM 35N", 51.945, 24.075, "ETRS89 / UTM 34N"},
      {"Google Projection", 51.945, 19.145, "Google Projection"},
  };
  Catalogue catalogue = ShippedCatalogue();
  for (const Case& c : cases) {
    const std::string definition =
        catalogue.ReadSystemDefinitions(c.system, c.system).sourceDefinition;
    double x = 0, y = 0;
    ASSERT_TRUE(Project(definition, c.latitude, c.longitude, x, y)) << c.system;
    EXPECT_EQ(catalogue.FindSystemAt(x, y), c.recognised)
        << c.system << " at " << x << ", " << y;
  }
}

// The definitions describe the same systems as the program's own formulas:
// the worked point 52 N 21 E of 2000/7 lands where the built-in chain puts it.
TEST(ShippedCatalogue, DefinitionsReproduceTheWorkedPointOfThe2000And1942Systems) {
  Catalogue catalogue = ShippedCatalogue();
  struct Case {
    const char* system;
    double x, y;
  };
  const Case cases[] = {
      {"2000/7", 5762899.772, 7500000.000},
      {"1992", 461197.242, 637253.161},
      {"1942/21", 5763474.732, 7500124.147},
  };
  for (const Case& c : cases) {
    double x = 0, y = 0;
    ASSERT_TRUE(Project(catalogue.ReadSystemDefinitions(c.system, c.system).sourceDefinition,
                        52, 21, x, y));
    EXPECT_NEAR(x, c.x, 0.002) << c.system;
    EXPECT_NEAR(y, c.y, 0.002) << c.system;
  }
}

}  // namespace
}  // namespace velmora
