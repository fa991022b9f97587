/*
 * Copies a point's number and coordinates into a row of a coordinate table, with X and Y always in
 * the two columns right after the number column.
 */
#include "pointdb/CellLookup.h"

#include "common/Numbers.h"
#include "controlpoints/ControlPointTable.h"

namespace velmora {
namespace {

void PutCoordinates(ZmGridModel& table, int numberCol, int row, const DatabasePoint& point) {
  table.SetCell(numberCol + 1, row, FormatFixed(kTableCoordinateDecimals, point.X));
  table.SetCell(numberCol + 2, row, FormatFixed(kTableCoordinateDecimals, point.Y));
}

}  // namespace

bool FillCoordinatesFromDatabase(ZmGridModel& table, int col, int row, const TCoordTable& link) {
  if (col != kColNumberP && col != kColNumberW) return false;
  // Row 0 and rows past the end are refused, and the table is left unchanged.
  if (row < 1 || row >= table.RowCount()) return false;
  const DatabasePoint* point = link.FindPoint(table.Cell(col, row));
  if (point == nullptr) return false;
  PutCoordinates(table, col, row, *point);
  return true;
}

bool PutDatabasePoint(ZmGridModel& table, int col, int row, const DatabasePoint& point) {
  int numberCol = 0;
  // Any column of a group, from the number through Y, selects that group's number column, so these
  // constants must keep that order.
  if (col >= kColNumberP && col <= kColYp)
    numberCol = kColNumberP;
  else if (col >= kColNumberW && col <= kColYw)
    numberCol = kColNumberW;
  else
    return false;
  if (row < 1 || row >= table.RowCount()) return false;
  table.SetCell(numberCol, row, point.Number);
  PutCoordinates(table, numberCol, row, point);
  return true;
}

}  // namespace velmora
