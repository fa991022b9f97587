#pragma once
// The points dump: a plain text file of the points of chosen element kinds,
// written by the CAD link (from the drawing model, by a macro in the CAD
// program, or entity by entity over its object model) and read back by the
// program. Records, fields separated by one blank:
//   vertex record  "i x y z level"  (i = index of the vertex within its element)
//   point record   "x y z level"
// A text record and a cell record are a point record followed by a line with
// the text or the cell name.
#include <string>
#include <string_view>
#include <vector>

#include "drawing/CmEntity.h"

namespace velmora {

// What DumpPoints extracts.
enum PointsDumpKind : int {
  kDumpPointElements = 0,  // point elements, symbols without a name
  kDumpTwoPointLines = 1,  // the first two vertices of lines
  kDumpTexts = 2,          // text origins and strings
  kDumpCells = 3,          // cell and block origins and names
  kDumpLineVertices = 4,   // every vertex of lines and polylines
  kDumpSinglePoints = 5,   // elements with one reference point
  kDumpAllVertices = 6,    // MicroStation: every vertex of every element with points
};

// Decimals of the coordinates of a points dump written by the program.
inline constexpr int kPointsDumpDecimals = 6;

// "i x y z 0" and "x y z 0", coordinates with kPointsDumpDecimals.
std::string PointsDumpVertex(int index, const CadPoint3& p);
std::string PointsDumpPoint(const CadPoint3& p);

// The dump of the top-level entities of `model` for `kind`, as the
// MicroStation 10 route writes it: symbols (kinds 0 and 5 without a name, 3
// and 5 with one), texts (2, 5), centres of circles and arcs (5), vertices of
// polylines and polyarcs (4 and 6, and 1 for those with exactly two vertices).
// Every line ends with "\n".
std::string PointsDumpOfModel(const CmEntities& model, int kind);

// One control point taken from a line drawn in the drawing: the source point
// at the line's first vertex, the target at its second (X = CAD y, Y = CAD x).
struct LineControlPoint {
  double xp = 0, yp = 0, xw = 0, yw = 0;
};

// The lines of a two-point-lines dump (kind 1) as control points: a is the
// index of the first vertex record; every record with index a on the level of
// the last line's second vertex opens a pair with the record after it.
// Nothing when no record has the index a + 1.
std::vector<LineControlPoint> ControlPointsFromLineDump(std::string_view dumpText);

}  // namespace velmora
