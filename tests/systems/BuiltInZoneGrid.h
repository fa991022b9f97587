#pragma once
// Test points over the extent that the shipped catalogue gives a built-in
// system, and a small owner of PROJ objects for reference computations.
#include <gtest/gtest.h>
#include <proj.h>

#include <string>
#include <vector>

#include "systems/BuiltInSystems.h"
#include "systems/Catalogue.h"

namespace velmora::test {

struct GridPoint {
  double x;  // northing
  double y;  // easting
};

// An n × n grid over the catalogue extent of `name`, corners included.
inline std::vector<GridPoint> ZoneGrid(const std::string& name, int n = 9) {
  Catalogue catalogue;
  catalogue.UseCatalogueFile(VELMORA_SOURCE_DATA "/proj.txt");
  const SystemExtent e = catalogue.GetSystemExtent(name);
  EXPECT_TRUE(e.found) << name;
  std::vector<GridPoint> points;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      points.push_back(
          {e.xmin + (e.xmax - e.xmin) * i / (n - 1), e.ymin + (e.ymax - e.ymin) * j / (n - 1)});
    }
  }
  return points;
}

inline BuiltInParameters LoadSystem(const std::string& name, bool corrections = false) {
  BuiltInParameters p;
  EXPECT_TRUE(LoadBuiltInSystem(name, corrections, p)) << name;
  return p;
}

// The transverse Mercator systems (plain Gauss–Krüger planes).
inline const std::vector<std::string>& TransverseMercatorNames() {
  static const std::vector<std::string> names = {"2000/5",  "2000/6",     "2000/7",     "2000/8",
                                                 "1992",    "1942/15",    "1942/18",    "1942/21",
                                                 "1942/24", "1942/15(6)", "1942/21(6)", "1965/5"};
  return names;
}

// The stereographic planes.
inline const std::vector<std::string>& StereographicNames() {
  static const std::vector<std::string> names = {"1965/1", "1965/2", "1965/3", "1965/4",
                                                 "GUGiK-80"};
  return names;
}

// One PROJ context and operation, freed on scope exit.
class ProjReference {
 public:
  ProjReference() : context_(proj_context_create()) {}
  ~ProjReference() {
    if (op_) proj_destroy(op_);
    proj_context_destroy(context_);
  }
  ProjReference(const ProjReference&) = delete;
  ProjReference& operator=(const ProjReference&) = delete;

  // A plain operation ("+proj=tmerc ..."): angles in radians.
  bool Create(const std::string& definition) {
    op_ = proj_create(context_, definition.c_str());
    return op_ != nullptr;
  }
  // Between two coordinate systems given as PROJ strings.
  bool CreateBetween(const std::string& source, const std::string& target) {
    op_ = proj_create_crs_to_crs(context_, source.c_str(), target.c_str(), nullptr);
    return op_ != nullptr;
  }
  PJ_COORD Trans(PJ_DIRECTION direction, double a, double b) const {
    return proj_trans(op_, direction, proj_coord(a, b, 0, 0));
  }

 private:
  PJ_CONTEXT* context_;
  PJ* op_ = nullptr;
};

}  // namespace velmora::test
