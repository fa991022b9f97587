#pragma once
// How a point transformation turns and stretches the drawing around a point:
// what a rigid element (a text, a block, an arc, a raster) needs to follow
// the transformation. Points are CAD points (x easting, y northing); the
// transformation takes (northing, easting).
#include "common/PointTransform.h"
#include "drawing/CadPoint3.h"

namespace velmora {

// The second point of a local measurement lies this far to the north.
inline constexpr double kReferenceDistance = 10.0;

struct LocalSimilarity {
  bool ok = false;       // false when either point cannot be transformed
  double rotation = 0;   // counter-clockwise, radians; 0 when north stays north
  double scale = 1;
  double x = 0, y = 0;   // where the point goes
  double shiftX = 0, shiftY = 0;
};

// The rotation and scale of the segment from P to P + (0, d).
LocalSimilarity MeasureLocalSimilarity(PointTransform& transform, double x, double y,
                                       double d = kReferenceDistance);

// An axis-aligned box of drawing coordinates.
struct CadBox {
  CadPoint3 min, max;
};

// A box narrower than this along an axis is widened by kBoxWidening on both sides
// of that axis before its corners are fitted (a point becomes a 10 x 10 square).
inline constexpr double kNarrowBoxExtent = 0.1;
inline constexpr double kBoxWidening = 5.0;

CadBox WidenNarrowBox(CadBox box);

struct BoxSimilarity {
  bool ok = false;           // false when a corner cannot be transformed
  double scale = 1;
  double rotationDegrees = 0;  // of the Helmert fit: clockwise in the drawing
  double residual = 0;       // root mean square over both coordinates
  double sourceX = 0, sourceY = 0;  // centroid of the corners
  double targetX = 0, targetY = 0;  // centroid of the transformed corners
  // The rotation to apply in the drawing: counter-clockwise radians.
  double DrawingRotation() const;
};

// The four corners of the (widened) box, transformed and fitted by a Helmert
// similarity: how the whole box moves, turns and scales, and how far it bends.
BoxSimilarity FitBoxSimilarity(PointTransform& transform, const CadBox& box);

}  // namespace velmora
