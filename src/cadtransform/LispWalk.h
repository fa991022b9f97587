#pragma once
// The drawing transformation of a program reached only by typed LISP (an
// AutoLISP program of Linux): ZM_DUMP lists every entity, the points are
// transformed here, and one LISP file written back: ZM_PUT puts vertex lists
// (lines, polylines, points, faces) point by point, the move/rotate/scale tail
// moves texts, blocks, arcs, circles and the rest as rigid bodies at their
// reference point. Nothing changes in the drawing before that file runs, so an
// abort during the walk leaves it as it was.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "cadtransform/DrawingTransform.h"

namespace velmora::cadtransform {

DrawingTransformReport TransformByLispWalk(DrawingTransformContext& context);

// One entity of a LISP dump: its type (group 0), handle (group 5) and every
// pair of group code and value text in the dump's order.
struct DumpedEntity {
  std::string type, handle;
  std::vector<std::pair<int, std::string>> groups;
};
std::vector<DumpedEntity> ReadDumpedEntities(std::string_view text);

// The LISP that writes the transformed drawing back (it calls ZM_PUT, which
// must be defined first), counting into `report`; the abort test stops it.
QString LispWalkText(const std::vector<DumpedEntity>& entities, PointTransform& transform,
                     const DrawingTransformOptions& options, DrawingTransformReport& report,
                     const AbortTest& aborted = {});

}  // namespace velmora::cadtransform
