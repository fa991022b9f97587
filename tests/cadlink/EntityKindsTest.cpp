// Entity kinds by the object model's names: the order of the tests decides
// for names that hold several of the parts.
#include "cadlink/EntityKinds.h"

#include <gtest/gtest.h>

namespace velmora::cadlink {
namespace {

TEST(EntityKinds, ByNameInTheOrderOfTheTests) {
  const struct {
    const char* name;
    int platform, version;
    std::optional<int> kind;
  } cases[] = {
      {"AcDbLine", 12, 0, kEntityLine},
      {"AcDbPolyline", 12, 0, kEntityLightPolyline},  // AutoCAD's light polyline: x, y pairs
      {"AcDb2dPolyline", 12, 0, kEntity2dPolyline},
      {"AcDb3dPolyline", 12, 0, kEntity3dPolyline},   // 3DPOLY before POLYLINE
      {"LightWeightPolyline", 21, 0, kEntity2dPolyline},
      {"AcDbMline", 12, 0, kEntityMultiline},         // MLINE before LINE
      {"AcDbMText", 12, 0, kEntityText},
      {"AcDbText", 12, 0, kEntityText},
      {"AcDbBlockReference", 12, 0, kEntityBlock},
      {"AcDbRasterImage", 12, 0, kEntityRaster},
      {"AcDbPoint", 12, 0, kEntityPoint},
      {"AcDbCircle", 12, 0, kEntityCircle},
      {"AcDbArc", 12, 0, std::nullopt},               // the entity's own type number then
      {"Polyline", 21, 215, kEntity2dPolyline},       // that IntelliCAD names them the other way round
      {"LightweightPolyline", 21, 215, kEntityLightPolyline},
      {"Polyline", 21, 214, kEntityLightPolyline},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EntityKindOfName(QString::fromLatin1(c.name), c.platform, c.version), c.kind) << c.name;
}

}  // namespace
}  // namespace velmora::cadlink
