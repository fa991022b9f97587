/*
 * Builds heap-owned drawing-model entities for tests in a single expression. Each builder feeds
 * its arguments through the entity's own adders or fields and hands back a unique_ptr that the
 * caller keeps or moves into a group.
 */
#pragma once
// Small builders of drawing-model entities for the tests.
#include <initializer_list>
#include <memory>

#include "drawing/CmEntity.h"

namespace velmora::test {

inline std::unique_ptr<CmPolylineEntity> Polyline(std::initializer_list<CadPoint3> vertices) {
  auto line = std::make_unique<CmPolylineEntity>();
  for (const CadPoint3& p : vertices) line->AddVertex(p.x, p.y, p.z);
  return line;
}

struct ArcVertexSpec {
  CadPoint3 point;
  double bulge;
};

// Each spec pairs a vertex with its own bulge, so Vertices and Bulges grow together.
inline std::unique_ptr<CmPolyarcEntity> Polyarc(std::initializer_list<ArcVertexSpec> vertices) {
  auto polyarc = std::make_unique<CmPolyarcEntity>();
  for (const auto& v : vertices) polyarc->AddArcVertex(v.point.x, v.point.y, v.point.z, v.bulge);
  return polyarc;
}

inline std::unique_ptr<CmArcEntity> Arc(CadPoint3 centre, double radius, double start, double sweep) {
  auto arc = std::make_unique<CmArcEntity>();
  arc->Centre = centre;
  arc->Radius = radius;
  arc->StartAngle = start;
  arc->SweepAngle = sweep;
  return arc;
}

template <typename... Members>
std::unique_ptr<CmEntities> Group(Members... members) {
  auto group = std::make_unique<CmEntities>();
  (group->Add(std::move(members)), ...);
  return group;
}

}  // namespace velmora::test
