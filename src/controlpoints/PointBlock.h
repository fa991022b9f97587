#pragma once
// The two point blocks of the control-point table CalGrd (number, X, Y of the
// source system in columns 1-3, of the target system in columns 4-6) and the
// searches the drawing commands run over one block: the rows inside a
// rectangle and the row nearest to a point.
#include <optional>
#include <vector>

#include "controlpoints/ZmGridModel.h"

namespace velmora {

enum class PointBlock { Source, Target };

struct PointBlockColumns {
  int number;
  int x;
  int y;
};

// The block of the table's current column: 4 or more is the target block.
PointBlock BlockOfColumn(int col);
PointBlockColumns ColumnsOf(PointBlock block);

struct BlockPoint {
  double x = 0;
  double y = 0;
};

// X and Y of a data row's block (read with ParseNumber); nothing when either
// cell is blank or the row is not a data row.
std::optional<BlockPoint> PointOfRow(const ZmGridModel& table, PointBlock block, int row);

// Writes X and Y into a data row's block with 3 decimals; the number stays.
void PutPointIntoRow(ZmGridModel& table, PointBlock block, int row, double x, double y);

// The closed rectangle [xMin, xMax] x [yMin, yMax] (X northing, Y easting).
struct PointRectangle {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// The data rows whose block point lies inside the rectangle, bounds
// included, in table order. Rows with a blank X or Y hold no point.
std::vector<int> RowsInsideRectangle(const ZmGridModel& table, PointBlock block,
                                     const PointRectangle& rectangle);

// The data row whose block point is nearest to (x, y) in the plane: rows are
// scanned from the first, a later row wins only when strictly closer, and the
// scan stops at a row at distance 0. Rows with a blank X or Y hold no point.
// Nothing when no row holds one.
std::optional<int> NearestRow(const ZmGridModel& table, PointBlock block, double x, double y);

}  // namespace velmora
