#pragma once
// The link-side VBA macro "ThisDrawing.Transform" as the simulator plays it
// (its contract: docs/vba-transform-macro.md). It reads the request file
// Kadrix_in.tmp ("Transform", the program's window, the abort flag file, the
// xref, raster, text, symbol and symbol-scale options as 1 or 0) and
// transforms the active drawing in place, asking the program's point service
// for every point it writes. No end file: the macro's return is the end.
#include <functional>
#include <optional>
#include <string>

#include "CadSession.h"
#include "PointServiceClient.h"

namespace cadsim {

struct VbaTransformRequest {
  std::string windowHandle;
  std::string abortFlagPath;
  bool processXrefs = true;
  bool processImages = true;
  bool noRotateUnrotatedText = true;
  bool noRotateUnrotatedSymbol = true;
  bool noScaleSymbol = true;
};

// The request in the file's text; nullopt when it is not a Transform request.
std::optional<VbaTransformRequest> ParseVbaTransformRequest(const std::string& text);

struct VbaTransformOutcome {
  int entities = 0;     // entities visited
  int points = 0;       // points the service transformed and the macro wrote
  int pointsLeft = 0;   // points the service refused: left where they were
  bool aborted = false; // the abort flag file stopped the walk
  std::string error;    // the service could not be reached or stopped answering
};

// One point through the service (X northing, Y easting); nullopt when the
// service stopped answering.
using ServicePointFunction = std::function<std::optional<ServicePoint>(double X, double Y)>;

// Transforms the model space of `drawing` by the request's options.
VbaTransformOutcome TransformDrawingByService(Drawing& drawing, const VbaTransformRequest& request,
                                              const ServicePointFunction& service);

// Runs the macro with the request file in the temporary folder `folder` (with
// its separator); false when the file is missing or not a Transform request.
bool RunTransformMacro(CadSession& session, const std::string& folder);

}  // namespace cadsim
