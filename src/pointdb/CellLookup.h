#pragma once
// The control-point table's lookup of point numbers in the attached point
// database, run when a cell is left (the table's cell-selection handler) and
// when a point is picked in the drawing.
#include "controlpoints/ZmGridModel.h"
#include "pointdb/TCoordTable.h"

namespace velmora {

// When the cell (col, row) being left is a point-number column (1 or 4) and
// its text is the number of a database point, the next two columns of the row
// receive its X and Y with 3 decimals. False (nothing changed) otherwise.
bool FillCoordinatesFromDatabase(ZmGridModel& table, int col, int row, const TCoordTable& link);

// Puts `point` into the block of the table's column `col` (1..3 the source
// block, 4..6 the target block) of `row`: its number and its X and Y with 3
// decimals. False (nothing changed) for a column outside both blocks.
bool PutDatabasePoint(ZmGridModel& table, int col, int row, const DatabasePoint& point);

}  // namespace velmora
