#pragma once
// Transforming the drawing open in the CAD program in place (TransformOpenDrawing):
// every element's coordinates through the prepared point transformation,
// written back by the route of the platform. Texts, blocks, arcs and rasters
// move as rigid bodies by the local rotation and scale unless the options keep
// them; vertex lists are transformed point by point.
#include <QString>
#include <functional>
#include <string>

#include "cadtransform/AbortFlag.h"
#include "cadtransform/DrawingRoute.h"
#include "common/PointTransform.h"
#include "drawing/DrawingTransformOptions.h"

namespace velmora::cadlink {
class Automation;
class CadLink;
}  // namespace velmora::cadlink

namespace velmora::cadtransform {

// What the program's point service answered during a run (the VBA macro asks
// it for every point it writes).
struct ServedPointCounts {
  int transformed = 0;
  int refused = 0;  // the failure flag: the macro leaves the point where it was
};

struct DrawingTransformContext {
  cadlink::CadLink& link;
  cadlink::Automation& automation;
  PointTransform& transform;  // frozen for the run
  DrawingTransformOptions options;
  AbortTest aborted;          // empty: never
  // The main window's identity, handed to the VBA macro for its point requests.
  qint64 windowHandle = 0;
  // The point service's counts so far (empty: not known).
  std::function<ServedPointCounts()> servedPoints = {};
};

struct DrawingTransformReport {
  DrawingRoute route = DrawingRoute::None;
  bool started = false;       // the route reached the drawing
  int entities = 0;           // visited
  int changed = 0;            // moved or with vertices transformed
  int skipped = 0;            // left by the options (images, external references) or nameless
  int pointsLeft = 0;         // points the transformation could not take, left where they were
  int entitiesLeft = 0;       // entities left as they were for that reason
  int lispEntities = 0;       // handed to the LISP tail
  bool aborted = false;       // the abort test stopped the walk
  bool lost = false;          // the CAD program stopped answering
  QString refusal;            // the route cannot work with this program: the link's message
  // The drawing was left as it was: nothing changed (aborted before the first
  // entity, or nothing reached).
  bool Untouched() const { return changed == 0 && lispEntities == 0; }
};

DrawingTransformReport TransformOpenDrawing(DrawingTransformContext& context);

// The walk over model space through ActiveX (AutoCAD family).
DrawingTransformReport TransformByActiveX(DrawingTransformContext& context);
// The MicroStation BASIC analysis and transformation macros (before version 10).
DrawingTransformReport TransformByBasic(DrawingTransformContext& context);
// MicroStation 10 and later: every element of the active model over its object model.
DrawingTransformReport TransformByCom(DrawingTransformContext& context);
// The CAD-link project's VBA macro "ThisDrawing.Transform" with its request
// file (its lines: "Transform", the window, the abort flag file, then the
// xref, raster, text, symbol and symbol-scale options as 1 or 0). The macro
// walks the drawing itself: `changed` and `pointsLeft` count the points the
// point service transformed and refused meanwhile; `entities` stays 0.
DrawingTransformReport TransformByVba(DrawingTransformContext& context);
std::string VbaTransformRequest(const DrawingTransformContext& context);

}  // namespace velmora::cadtransform
