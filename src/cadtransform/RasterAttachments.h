#pragma once
// MicroStation V8: after the BASIC macros, the raster attachments of the active
// design are re-georeferenced over COM (RasterManager.Rasters, each raster's
// GeoReference: Origin, ExtentX, ExtentY, Rotation).
#include "cadtransform/DrawingTransform.h"

namespace velmora::cadtransform {

struct RasterRun {
  int moved = 0;
  int left = 0;  // a corner the transformation cannot take, or a call that failed
};

// Every raster attachment, its four corners transformed and shifted by
// (offX, offY) as the drawing's points were.
RasterRun RegeoreferenceRasters(DrawingTransformContext& context, double offX, double offY);

}  // namespace velmora::cadtransform
