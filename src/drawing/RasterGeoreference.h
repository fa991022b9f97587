#pragma once
// A raster attachment's georeference (MicroStation V8): its origin corner, its
// width and height along its own axes and its rotation, and where a point
// transformation takes it.
#include <optional>

#include "common/PointTransform.h"
#include "drawing/CadPoint3.h"

namespace velmora {

struct RasterGeoreference {
  CadPoint3 origin;
  double width = 0, height = 0;  // drawing units along the raster's own axes
  double rotation = 0;           // counter-clockwise, radians
};

// The four corners (origin, origin + width along the rotation, the corner
// opposite the origin, origin + height across it) are transformed and shifted
// by (offX, offY); the new origin is the transformed origin corner, the width
// and height its distances to the transformed second and fourth corners, and
// the rotation turns by the Helmert fit of the four pairs. Nullopt when a
// corner cannot be transformed (the raster stays as it was).
std::optional<RasterGeoreference> TransformRasterGeoreference(const RasterGeoreference& raster,
                                                              PointTransform& transform, double offX = 0,
                                                              double offY = 0);

}  // namespace velmora
