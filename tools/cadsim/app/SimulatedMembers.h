#pragma once
// What every object the simulator serves shares: the refusal of a member while
// the program is busy or when the behaviour tells that member to fail, and the
// points of the object models (arrays of two or three doubles).
#include <optional>

#include "AutomationModel.h"
#include "Drawing.h"
#include "cadlink/LinkResult.h"
#include "cadlink/Variant.h"

namespace cadsim {

// The answer that refuses `name` now, or none when the member may run.
std::optional<velmora::cadlink::LinkResult> RefusedMember(const SimContext& c, const QString& name);

// A point argument: two or three numbers (z = 0 when left out).
std::optional<Point3> PointOf(const velmora::cadlink::Variant& v);
velmora::cadlink::Variant Point(const Vertex& v);
velmora::cadlink::Variant Point(const Point3& p);

}  // namespace cadsim
