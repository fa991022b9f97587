#pragma once
// The options of a drawing transformation ("Transformacja CAD" page).
#include <string>

namespace velmora {

struct DrawingTransformOptions {
  bool noRotateUnrotatedText = true;    // texts at rotation 0 keep it
  bool noRotateUnrotatedSymbol = true;  // cells and blocks at rotation 0 keep it
  bool noScaleSymbol = true;            // cells and blocks keep their size
  bool processXrefs = true;             // external references are transformed too
  bool processImages = true;            // raster images are transformed too
  bool setGlobalOrigin = false;         // MicroStation: shift and set the global origin
  double globalOriginX = 0, globalOriginY = 0;
  std::string globalOriginXText = "0", globalOriginYText = "0";  // as typed on the page
};

}  // namespace velmora
