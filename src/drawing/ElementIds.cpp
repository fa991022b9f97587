/*
 * Rewrites each top-level entity's file-position ElementId as the drawing's element ID, then its
 * XData when that second lookup also succeeds.
 */
#include "drawing/ElementIds.h"

#include "drawing/DumpValues.h"

namespace velmora {

void ResolveElementIds(CmEntities& group, ElementLookup& drawing) {
  for (const auto& entity : group.Items) {
    const auto position = ParseDumpInteger(entity->ElementId);
    if (!position || *position < 0) continue;
    const auto id = drawing.IdAtFilePosition(*position);
    if (!id) continue;
    entity->ElementId = *id;
    if (auto xdata = drawing.XDataOf(*id)) entity->XData = *xdata;
  }
}

}  // namespace velmora
