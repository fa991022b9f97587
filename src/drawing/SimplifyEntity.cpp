/*
 * Replaces an entity with a simpler equivalent, or returns nullptr when it finds none. A straight
 * polyarc becomes a polyline with its properties copied over. A one-member group yields that
 * member. Two arcs around one centre that close a circle become a circle. Any other group of
 * polylines, polyarcs and arcs is chained end to end into one polyline or polyarc. Chaining
 * compares vertices exactly and gives nullptr unless every member attaches.
 */
#include "drawing/SimplifyEntity.h"

#include <cmath>
#include <deque>
#include <numbers>

#include "common/Geometry.h"

namespace velmora {
namespace {

constexpr double kCentreTolerance = 1e-5;  // drawing units
constexpr double kAngleTolerance = 1e-5;   // radians

bool SameAngle(double a, double b) {
  // Angles a whole turn apart count as the same: after folding by 2π, a difference just above 0 or
  // just under 2π both pass.
  const long double d = PositiveMod(true, a - b, 2 * std::numbers::pi_v<long double>);
  return d < kAngleTolerance || 2 * std::numbers::pi_v<long double> - d < kAngleTolerance;
}

std::unique_ptr<CmEntity> StraightPolyline(const CmPolyarcEntity& polyarc) {
  // The listed properties and the vertices are copied; the bulges are not carried over.
  auto line = std::make_unique<CmPolylineEntity>();
  line->Closed = polyarc.Closed;
  line->LineStyle = polyarc.LineStyle;
  line->ElementId = polyarc.ElementId;
  line->XData = polyarc.XData;
  line->Color = polyarc.Color;
  line->LevelName = polyarc.LevelName;
  line->Vertices = polyarc.Vertices;
  return line;
}

// Two arcs around one centre that together make the full circle.
std::unique_ptr<CmEntity> JoinArcsToCircle(const CmArcEntity& a, const CmArcEntity& b) {
  if (Distance3D(a.Centre.x, a.Centre.y, a.Centre.z, b.Centre.x, b.Centre.y, b.Centre.z) >= kCentreTolerance)
    return nullptr;
  // Each arc ends where the other starts. For example, a starts at 0 and sweeps π, and b starts at
  // π and sweeps π.
  const bool endsMeet = SameAngle(a.StartAngle + a.SweepAngle, b.StartAngle) &&
                        SameAngle(b.StartAngle + b.SweepAngle, a.StartAngle);
  // The arcs share a start and have equal sweeps of opposite sign, so +π and -π from 0 cover both
  // halves of the circle.
  const bool oppositeSweeps = std::abs(a.StartAngle - b.StartAngle) < kAngleTolerance &&
                              std::abs(a.SweepAngle + b.SweepAngle) < kAngleTolerance;
  if (!endsMeet && !oppositeSweeps) return nullptr;
  auto circle = std::make_unique<CmCircleEntity>();
  circle->Centre = a.Centre;
  // Centre and radius come from a alone; b's radius is not compared.
  circle->Radius = a.Radius;
  return circle;
}

// Joins the members' vertex lists end to end, in passes: a member is tested
// against the chain's ends as they were at the start of the pass; passes are
// repeated while one attaches something. Exact comparison of the vertices.
std::unique_ptr<CmEntity> ChainPolylines(const CmEntities& group) {
  const auto& first = static_cast<const CmPolylineEntity&>(*group.Items[0]);
  std::deque<CadPoint3> chain(first.Vertices.begin(), first.Vertices.end());
  // Member 0 is the seed chain and is never marked; only members from 1 on are checked at the end.
  std::vector<bool> attached(group.Count(), false);
  bool progress = true;
  while (progress) {
    progress = false;
    if (chain.empty()) break;
    // The ends are fixed for the pass, so a member attached in this pass moves the ends only for
    // the next pass.
    const CadPoint3 f = chain.front();
    const CadPoint3 e = chain.back();
    for (std::size_t m = 1; m < group.Count(); ++m) {
      if (attached[m]) continue;
      const auto& v = static_cast<const CmPolylineEntity&>(*group.Items[m]).Vertices;
      if (v.empty()) continue;
      const std::size_t k = v.size();
      attached[m] = true;
      // The shared vertex is kept once: the member is appended from its second vertex, or reversed
      // without its last vertex.
      if (e == v.front()) {
        chain.insert(chain.end(), v.begin() + 1, v.end());
      } else if (e == v.back()) {
        chain.insert(chain.end(), v.rbegin() + 1, v.rend());
      } else if (f == v.front()) {
        // A member starting at the chain's front is added reversed: chain (5, 6) and member (5, 3,
        // 1) give 1, 3, 5, 6.
        for (std::size_t j = 1; j < k; ++j) chain.push_front(v[j]);
      } else if (f == v.back()) {
        // A member ending at the front keeps its order: member (1, 3, 5) before a chain starting
        // at 5 gives 1, 3, 5, ….
        for (std::size_t j = k - 1; j-- > 0;) chain.push_front(v[j]);
      } else {
        attached[m] = false;
        continue;
      }
      progress = true;
    }
  }
  // If any member never met an end, the group is left as it was.
  for (std::size_t m = 1; m < group.Count(); ++m)
    if (!attached[m]) return nullptr;
  // Only the vertices are set on the joined polyline.
  auto line = std::make_unique<CmPolylineEntity>();
  line->Vertices.assign(chain.begin(), chain.end());
  return line;
}

// The bulge of a vertex belongs to the segment from that vertex to the next one.
struct ArcVertex {
  CadPoint3 point;
  double bulge;
};

std::vector<ArcVertex> AsArcVertices(const CmEntity& member) {
  std::vector<ArcVertex> list;
  if (member.Kind() == CmKind::Arc) {
    const auto polyarc = ArcToPolyarc(static_cast<const CmArcEntity&>(member));
    for (std::size_t i = 0; i < polyarc->Vertices.size(); ++i)
      list.push_back({polyarc->Vertices[i], polyarc->Bulges[i]});
  } else if (member.Kind() == CmKind::Polyarc) {
    const auto& polyarc = static_cast<const CmPolyarcEntity&>(member);
    for (std::size_t i = 0; i < polyarc.Vertices.size(); ++i)
      list.push_back({polyarc.Vertices[i], i < polyarc.Bulges.size() ? polyarc.Bulges[i] : 0.0});
  } else {
    // SimplifyEntity passes only polylines, polyarcs and arcs here, so the remaining case is a
    // polyline.
    for (const CadPoint3& p : static_cast<const CmPolylineEntity&>(member).Vertices) list.push_back({p, 0.0});
  }
  return list;
}

// As ChainPolylines, keeping each segment's bulge: a member joined backwards
// has its bulges negated and shifted to the segment's new first vertex.
std::unique_ptr<CmEntity> ChainPolyarcs(const CmEntities& group) {
  std::vector<std::vector<ArcVertex>> members;
  members.reserve(group.Count());
  for (const auto& member : group.Items) members.push_back(AsArcVertices(*member));
  std::deque<ArcVertex> chain(members[0].begin(), members[0].end());
  std::vector<bool> attached(members.size(), false);
  bool progress = true;
  while (progress) {
    progress = false;
    if (chain.empty()) break;
    const CadPoint3 f = chain.front().point;
    const CadPoint3 e = chain.back().point;
    for (std::size_t m = 1; m < members.size(); ++m) {
      if (attached[m]) continue;
      const auto& v = members[m];
      if (v.empty()) continue;
      const std::size_t k = v.size();
      attached[m] = true;
      if (e == v.front().point) {
        // The chain's last vertex now starts the member's first segment, so it takes that
        // segment's bulge.
        chain.back().bulge = v[0].bulge;
        for (std::size_t j = 1; j < k; ++j) chain.push_back(v[j]);
      } else if (e == v.back().point) {
        // Reversed segments swap their start and flip their sign. With member bulges (0.5, -0.2)
        // over three vertices, the chain end gets 0.2, v[1] gets -0.5 and v[0] gets 0.
        chain.back().bulge = k >= 2 ? -v[k - 2].bulge : 0.0;
        for (std::size_t j = k - 1; j-- > 0;) chain.push_back({v[j].point, j > 0 ? -v[j - 1].bulge : 0.0});
      } else if (f == v.front().point) {
        // Each pushed v[j] starts the reversed segment toward v[j-1], so it carries -v[j-1].bulge.
        for (std::size_t j = 1; j < k; ++j) chain.push_front({v[j].point, -v[j - 1].bulge});
      } else if (f == v.back().point) {
        // In order, each segment keeps its start vertex, so every bulge is kept as it was,
        // including v[k-2]'s bulge toward the old front.
        for (std::size_t j = k - 1; j-- > 0;) chain.push_front(v[j]);
      } else {
        attached[m] = false;
        continue;
      }
      progress = true;
    }
  }
  for (std::size_t m = 1; m < members.size(); ++m)
    if (!attached[m]) return nullptr;
  auto polyarc = std::make_unique<CmPolyarcEntity>();
  for (const ArcVertex& v : chain) polyarc->AddArcVertex(v.point.x, v.point.y, v.point.z, v.bulge);
  return polyarc;
}

}  // namespace

std::unique_ptr<CmEntity> SimplifyEntity(CmEntity& entity) {
  if (entity.Kind() != CmKind::Group) {
    if (entity.Kind() == CmKind::Polyarc && IsStraight(entity))
      return StraightPolyline(static_cast<const CmPolyarcEntity&>(entity));
    return nullptr;
  }
  auto& group = static_cast<CmEntities&>(entity);
  // A single member is taken out of the group and returned in its place.
  if (group.Count() == 1) return group.Take(0);
  // An empty group has nothing to simplify.
  if (group.Count() < 2) return nullptr;

  std::size_t polylines = 0, polyarcs = 0, arcs = 0;
  for (const auto& member : group.Items) {
    switch (member->Kind()) {
      case CmKind::Polyline: ++polylines; break;
      case CmKind::Polyarc: ++polyarcs; break;
      case CmKind::Arc: ++arcs; break;
      default: return nullptr;  // a symbol, circle, text or nested group
    }
  }
  // A group of polylines only gives a straight chain. A group of exactly two arcs is only tried as
  // a circle, and gives nullptr if they do not close one. Every other mix is chained as polyarcs,
  // with arcs converted first.
  if (polylines == group.Count()) return ChainPolylines(group);
  if (arcs == 2 && group.Count() == 2)
    return JoinArcsToCircle(static_cast<const CmArcEntity&>(*group.Items[0]),
                            static_cast<const CmArcEntity&>(*group.Items[1]));
  return ChainPolyarcs(group);
}

}  // namespace velmora
