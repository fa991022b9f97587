/*
 * Implements the group's ownership operations, the polyarc's parallel vertex and bulge lists, the
 * kind tests and the conversion of an arc into a polyarc.
 */
#include "drawing/CmEntity.h"

#include <cmath>

namespace velmora {

CmEntities::~CmEntities() {
  while (!Items.empty()) Items.pop_back();
}

CmEntity* CmEntities::GetEntity(std::size_t id) const {
  return id < Items.size() ? Items[id].get() : nullptr;
}

std::size_t CmEntities::Add(std::unique_ptr<CmEntity> entity) {
  Items.push_back(std::move(entity));
  return Items.size() - 1;
}

std::unique_ptr<CmEntity> CmEntities::Take(std::size_t id) {
  if (id >= Items.size()) return nullptr;
  std::unique_ptr<CmEntity> member = std::move(Items[id]);
  // Erasing shifts every later member down one place, so their indices each drop by one.
  Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(id));
  return member;
}

void CmPolylineEntity::AddVertex(double x, double y, double z) { Vertices.push_back({x, y, z}); }

void CmPolyarcEntity::AddVertex(double x, double y, double z) {
  // The bulge is pushed before the vertex, keeping Bulges the same length as Vertices.
  Bulges.push_back(0);
  CmPolylineEntity::AddVertex(x, y, z);
}

void CmPolyarcEntity::AddArcVertex(double x, double y, double z, double bulge) {
  AddVertex(x, y, z);
  // This relies on AddVertex having just pushed a bulge of 0, which it then overwrites.
  Bulges.back() = bulge;
}

bool IsStraight(const CmEntity& entity) {
  switch (entity.Kind()) {
    case CmKind::Polyline:
      return true;
    case CmKind::Polyarc:
      // A Kind() of Polyarc means the object is a CmPolyarcEntity, so this cast matches its real
      // type.
      for (double bulge : static_cast<const CmPolyarcEntity&>(entity).Bulges)
        if (bulge != 0) return false;
      return true;
    default:
      return false;
  }
}

bool IsGraphic(const CmEntity& entity) {
  return entity.Kind() != CmKind::Text && entity.Kind() != CmKind::Group;
}

std::string* LineStyleOf(CmEntity& entity) {
  return IsGraphic(entity) ? &static_cast<CmGraphicEntity&>(entity).LineStyle : nullptr;
}

std::unique_ptr<CmPolyarcEntity> ArcToPolyarc(const CmArcEntity& arc) {
  const double s = arc.StartAngle;
  const double e = arc.StartAngle + arc.SweepAngle;
  const double r = arc.Radius;
  auto polyarc = std::make_unique<CmPolyarcEntity>();
  polyarc->AddArcVertex(arc.Centre.x + r * std::cos(s), arc.Centre.y + r * std::sin(s), arc.Centre.z,
                        std::tan(arc.SweepAngle / 4));
  polyarc->AddArcVertex(arc.Centre.x + r * std::cos(e), arc.Centre.y + r * std::sin(e), arc.Centre.z, 0);
  return polyarc;
}

}  // namespace velmora
