#pragma once
// MicroStation V8's raster manager as the simulator serves it: the raster
// attachments of the active design (its IMAGE records), numbered from 1, each
// with its georeference: Origin (the origin corner), ExtentX and ExtentY (its
// width and height along its own axes) and Rotation (counter-clockwise,
// radians), read and set.
#include <optional>

#include "AutomationModel.h"

namespace cadsim {

// The application's member "RasterManager" on MicroStation V8; nothing otherwise.
std::optional<velmora::cadlink::LinkResult> RasterManagerGet(SimContext& c, const QString& name);

}  // namespace cadsim
