/*
 * Helpers shared by the served objects: RefusedMember applies the busy and failing-member refusals
 * before a member runs, and PointOf and Point convert between point variants and Point3 or Vertex.
 */
#include "SimulatedMembers.h"

namespace cadsim {

using velmora::cadlink::LinkError;
using velmora::cadlink::LinkResult;
using velmora::cadlink::PointVariant;
using velmora::cadlink::SameName;
using velmora::cadlink::Variant;
using velmora::cadlink::VariantList;

std::optional<LinkResult> RefusedMember(const SimContext& c, const QString& name) {
  // Busy comes first, before any listed failure; names match with SameName.
  if (c.Busy()) return LinkResult::Error(LinkError::Busy, QStringLiteral("The program is busy."));
  for (const QString& failing : c.behaviour.failingMembers)
    if (SameName(failing, name))
      return LinkResult::Error(LinkError::Failed, QStringLiteral("Simulated failure of ") + name);
  return std::nullopt;
}

std::optional<Point3> PointOf(const Variant& v) {
  const VariantList& list = v.ToList();
  // Only the first two entries are checked as numbers; z is 0 for a two-entry list.
  if (list.size() < 2 || !list[0].IsNumber() || !list[1].IsNumber()) return std::nullopt;
  return Point3{list[0].ToDouble(), list[1].ToDouble(), list.size() > 2 ? list[2].ToDouble() : 0};
}

Variant Point(const Vertex& v) { return PointVariant(v.x, v.y, v.z); }
Variant Point(const Point3& p) { return PointVariant(p.x, p.y, p.z); }

}  // namespace cadsim
