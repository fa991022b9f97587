#pragma once
// The drawing transformation on FreeCAD (platform 70): the add-on lists the 2D
// elements in full precision, they are transformed here, and the add-on writes
// them back as one undo step. Nothing is written when the run is aborted.
#include "cadtransform/DrawingTransform.h"
#include "cadlink/FreeCad.h"

namespace velmora::cadtransform {

DrawingTransformReport TransformByFreeCad(DrawingTransformContext& context);

// One element through the transformation: vertex lists point by point (a
// point it cannot take stays, counted), texts, blocks, circles and arcs as
// rigid bodies by the local rotation and scale at their position, as the
// options allow. False when the element stays as it was.
bool TransformFreeCadElement(cadlink::FreeCadElement& element, PointTransform& transform,
                             const DrawingTransformOptions& options,
                             DrawingTransformReport& report);

}  // namespace velmora::cadtransform
