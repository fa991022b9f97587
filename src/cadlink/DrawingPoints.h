#pragma once
// Points of the drawing open in the CAD program: the points dump of chosen
// element kinds and scopes (drawing/PointsDump.h for its records) on every
// platform, and the AutoCAD-family entity helpers that read an entity's kind
// and points over the object model.
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "cadlink/EntityKinds.h"
#include "cadlink/Variant.h"
#include "drawing/CadPoint3.h"

namespace velmora::cadlink {

class CadLink;

// Scopes of the points dump: the current selection, the most recently drawn
// group; any other value takes everything.
enum PointsDumpScope : int { kPointsAll = 0, kPointsSelection = 1, kPointsLastGroup = 2 };

struct PointsDumpResult {
  // 1 the dump was attempted, 0 the route is not available here, kNotPossible
  // (-100) the kind is not supported on the platform.
  int status = 0;
  std::string path;  // the dump file (the caller deletes it); empty without a dump
};

PointsDumpResult DumpPoints(CadLink& link, int kind, int scope);

// The kind of an entity (EntityKinds.h), else its own type number
// (kEntityUnknown when it cannot be read).
int EntityKind(CadLink& link, const Variant& entity);

// The points of one entity, at most `maxCount` (the first again at the end
// of a closed one); `kind` is found when it is 0 on entry. Falls back to the
// LISP dump of the entity when the object model fails.
std::vector<CadPoint3> ReadEntityPoints(CadLink& link, const Variant& entity, int maxCount, int& kind);

// An ActiveX point value and the point it holds (world coordinates brought to
// the user's on AutoCAD; a z below 1e-100 read from an array is 0).
Variant MakePoint(CadLink& link, double x, double y, double z);
std::optional<CadPoint3> GetPoint(CadLink& link, const Variant& value);

// The index of a drawing's first model-space entity (0 when the collection
// answers for index 0, else 1), kept in the link's collectionBase.
int DetermineCollectionBase(CadLink& link);

// The user's current selection and its size (0 on any failure).
struct SelectionSet {
  Variant set;
  int count = 0;
};
SelectionSet GetSelectionSet(CadLink& link);

}  // namespace velmora::cadlink
