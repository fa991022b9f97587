#pragma once
// Loading and saving the simulator's drawing as DXF through dxflib.
#include <string>

#include "Drawing.h"

namespace cadsim {

struct DxfResult {
  bool ok = false;
  std::string message;  // why it failed
};

// Reads lines, polylines (light and heavy, with bulges), arcs, circles, texts,
// multiline texts, points, block definitions, inserts with attributes, raster
// images and their file names, layers, colours, linetypes and "1000" strings of
// extended data. Replaces `drawing`'s content only on success.
DxfResult LoadDxf(const std::string& path, Drawing& drawing);

// Writes an AutoCAD 2000 DXF (reals with 16 decimals, so grid coordinates of
// millions of metres keep far more than millimetres) to a companion file that
// then replaces `path`.
DxfResult SaveDxf(const std::string& path, const Drawing& drawing);

}  // namespace cadsim
