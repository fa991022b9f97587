#pragma once
// The control-point table CalGrd: its ten columns, how the main window sets it
// up, and the operations the program applies to it as a whole.
#include <array>

#include "common/PointTransform.h"
#include "controlpoints/ZmGridModel.h"

namespace velmora {

// Columns of CalGrd.
enum CalGrdColumn : int {
  kColRowNumber = 0,  // "ll.p."
  kColNumberP = 1,    // point number in the source system
  kColXp = 2,
  kColYp = 3,
  kColNumberW = 4,    // point number in the target system
  kColXw = 5,
  kColYw = 6,
  kColResidualX = 7,  // "odch. X"
  kColResidualY = 8,  // "odch. Y"
  kColResidualXY = 9, // "odch. XY"
  kCalGrdColumnCount = 10,
};

struct CalGrdColumnSpec {
  const char* header;  // format code and caption
  int width;           // pixels
};

inline constexpr std::array<CalGrdColumnSpec, kCalGrdColumnCount> kCalGrdColumns{{
    {"t   ll.p.", 34},
    {"t   lNumer p.", 64},
    {"f3   Xp", 75},
    {"f3   Yp", 76},
    {"t   lNumer w.", 64},
    {"f3   Xw", 75},
    {"f3   Yw", 77},
    {"f3   odch. X", 49},
    {"f3   odch. Y", 53},
    {"f3   odch. XY", 52},
}};

inline constexpr int kCalGrdDefaultRowHeight = 20;
// Half the side of the extent window around the first control point.
inline constexpr double kControlPointWindowHalfSize = 10000;

// Decimals of coordinates written into the table.
inline constexpr int kTableCoordinateDecimals = 3;

// Sets a model up as CalGrd: ten columns, the header above, header and one
// empty data row, rows may be added and deleted, row numbers in column 0,
// marked rows shown in the button-shadow colour.
void SetUpCalGrd(ZmGridModel& table);

// A new model set up as CalGrd.
ZmGridModel MakeCalGrd();

// Puts a pair of coordinates into the first free row (appending one when
// needed): "Xp", "Yp", "Xw", "Yw" with 3 decimals; point numbers untouched.
void AddPointPair(ZmGridModel& table, double xp, double yp, double xw, double yw);

// "Zamień układy miejscami": in rows 1..last, columns 1-3 exchange their texts
// with columns 4-6; the residual columns stay.
void SwapSourceAndTarget(ZmGridModel& table);

// The extent window of the control-point mode: "Xp" and "Yp" of row 1 (read
// with ParseNumber, empty cells read 0) minus and plus 10000.
ExtentWindow ControlPointExtentWindow(const ZmGridModel& table);

}  // namespace velmora
