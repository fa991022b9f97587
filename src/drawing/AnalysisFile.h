#pragma once
// The MicroStation macro route's exchange between its two runs: the analysis
// run writes the global origin and then, per element, its vertices (x y z) or
// its reference point followed by its angle; the program answers with the
// transformation file the second run reads: every line as read, each point
// followed by its transformed value, each angle by the local rotation and
// scale at the point before it.
#include <string>
#include <vector>

#include "common/PointTransform.h"
#include "drawing/DrawingTransformOptions.h"

namespace velmora {

struct TransformationFile {
  std::vector<std::string> lines;
  int points = 0;
  int pointsLeft = 0;  // points the transformation cannot take: written back as read
  double offX = 0, offY = 0;  // the global-origin shift added to every written point
};

// `analysis` holds the analysis file's lines, the global-origin line first.
TransformationFile TransformAnalysis(const std::vector<std::string>& analysis, PointTransform& transform,
                                     const DrawingTransformOptions& options);

}  // namespace velmora
