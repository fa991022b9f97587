/*
 * Maps an entity's object-model name to a kind code by searching for name parts in a fixed order.
 * One IntelliCAD version is an exception, checked by exact name. It also tells which kinds carry
 * vertex lists.
 */
#include "cadlink/EntityKinds.h"

#include "cadlink/Platforms.h"

namespace velmora::cadlink {
namespace {

// IntelliCAD version code whose polyline names are the other way round.
constexpr int kSwappedPolylineNamesVersion = 215;

struct NamedKind {
  const char* part;
  int kind;
};

// In the order they are tested: the first name part found decides.
constexpr NamedKind kNamedKinds[] = {
    {"LIGHTWEIGHTPOLYLINE", kEntity2dPolyline}, {"ACDB2DPOLYLINE", kEntity2dPolyline},
    {"3DPOLY", kEntity3dPolyline},              {"POLYLINE", kEntityLightPolyline},
    {"MLINE", kEntityMultiline},                {"LINE", kEntityLine},
    {"MTEXT", kEntityText},                     {"TEXT", kEntityText},
    {"BLOCK", kEntityBlock},                    {"IMAGE", kEntityRaster},
    {"RASTER", kEntityRaster},                  {"POINT", kEntityPoint},
    {"CIRCLE", kEntityCircle},
};

}  // namespace

std::optional<int> EntityKindOfName(const QString& name, int platform, int versionCode) {
  const QString n = name.toUpper();
  // Only these two exact names are swapped; any other name from that version still goes through
  // the table below.
  if (platform == kIntelliCad && versionCode == kSwappedPolylineNamesVersion) {
    if (n == u"POLYLINE") return kEntity2dPolyline;
    if (n == u"LIGHTWEIGHTPOLYLINE") return kEntityLightPolyline;
  }
  // A name part inside another must be tested after it. "ACDB3DPOLYLINE" contains both "3DPOLY"
  // and "POLYLINE", and gives kEntity3dPolyline only because "3DPOLY" comes first. "ACDBPOLYLINE"
  // matches nothing before "POLYLINE" and gives kEntityLightPolyline.
  for (const NamedKind& k : kNamedKinds)
    if (n.contains(QLatin1String(k.part))) return k.kind;
  return std::nullopt;
}

bool IsLinearEntityKind(int kind) {
  return kind == kEntity3dPolyline || kind == kEntity2dPolyline || kind == kEntityLightPolyline ||
         kind == kEntityLine || kind == kEntityMultiline;
}

}  // namespace velmora::cadlink
