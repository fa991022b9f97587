#pragma once
// Normalising a read element: a straight polyarc becomes a polyline, and a
// group of components (a complex chain or shape, an anonymous cell) that join
// end to end becomes one polyline, polyarc or circle.
#include <memory>

#include "drawing/CmEntity.h"

namespace velmora {

// A new, simpler entity to put in the place of `entity`, or nullptr when no
// simplification applies (the entity is then unchanged). A group with one
// member gives that member, taken out of the group. A joined chain or a circle
// carries no level, colour or style: the caller copies them from the first
// member.
std::unique_ptr<CmEntity> SimplifyEntity(CmEntity& entity);

}  // namespace velmora
