#pragma once
// Kinds of the entities of an AutoCAD-family drawing as the object model
// names them (AcDbLine, AcDbPolyline, ...): what the point extraction reads
// from each.
#include <QString>
#include <optional>

namespace velmora::cadlink {

enum EntityKindCode : int {
  kEntity3dPolyline = 2,
  kEntityBlock = 6,
  kEntityCircle = 7,
  kEntityRaster = 18,
  kEntityLine = 21,
  kEntity2dPolyline = 22,   // coordinates as x, y, z; a z of 0 is the elevation
  kEntityPoint = 24,
  kEntityLightPolyline = 25,  // coordinates as x, y pairs at the elevation
  kEntityText = 33,
  kEntityMultiline = 40,
  kEntityUnknown = -1,
};

// The kind of an entity by its name, tested in upper case and in this order:
// LIGHTWEIGHTPOLYLINE or ACDB2DPOLYLINE, 3DPOLY, POLYLINE, MLINE, LINE, MTEXT
// or TEXT, BLOCK, IMAGE or RASTER, POINT, CIRCLE; nullopt for any other name
// (the entity's own type number is asked then). IntelliCAD's version 215 names
// its polylines the other way round.
std::optional<int> EntityKindOfName(const QString& name, int platform, int versionCode);

// True for the kinds whose points are a list of vertices.
bool IsLinearEntityKind(int kind);

}  // namespace velmora::cadlink
