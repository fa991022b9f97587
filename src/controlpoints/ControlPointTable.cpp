/*
 * Builds and edits the CalGrd control-point grid held in a ZmGridModel. SetUpCalGrd sets the
 * column count, the header row and the row flags, and MakeCalGrd applies it to a new model. The
 * other functions address cells through the CalGrdColumn constants and work on data rows from 1
 * upward, leaving header row 0 alone. Coordinates are written as 3-decimal fixed text and read
 * back with ParseNumber.
 */
#include "controlpoints/ControlPointTable.h"

#include <string>
#include <vector>

#include "common/Numbers.h"

namespace velmora {
namespace {

// Marked rows are shown with the button-shadow colour in column 0.
constexpr unsigned char kShadowMarks = 1;
// Columns of the source block and the distance to the target block.
constexpr int kSourceBlockFirst = kColNumberP;
constexpr int kSourceBlockLast = kColYp;
// The distance is 4 − 1 = 3, so column 1 pairs with 4, column 2 with 5 and column 3 with 6.
constexpr int kBlockDistance = kColNumberW - kColNumberP;

}  // namespace

void SetUpCalGrd(ZmGridModel& table) {
  table.SetColCount(kCalGrdColumnCount);
  table.ClearAll();
  std::vector<std::string> header;
  // Headers go in column order and keep their format-code prefix ("f3", "t") as part of the text.
  for (const auto& column : kCalGrdColumns) header.emplace_back(column.header);
  table.SetHeaderRow(header);
  table.RowCountChanging = true;
  table.RowIndexDisplay = true;
  table.RowSelectionDisplayMode = kShadowMarks;
}

ZmGridModel MakeCalGrd() {
  ZmGridModel table(kCalGrdColumnCount, 2);
  SetUpCalGrd(table);
  return table;
}

void AddPointPair(ZmGridModel& table, double xp, double yp, double xw, double yw) {
  // The current row has to be moved to the first free row first, because Row() below reads it.
  table.GoToFirstFreeRow(true);
  const int row = table.Row();
  table.SetCell(kColXp, row, FormatFixed(kTableCoordinateDecimals, xp));
  table.SetCell(kColYp, row, FormatFixed(kTableCoordinateDecimals, yp));
  table.SetCell(kColXw, row, FormatFixed(kTableCoordinateDecimals, xw));
  table.SetCell(kColYw, row, FormatFixed(kTableCoordinateDecimals, yw));
}

void SwapSourceAndTarget(ZmGridModel& table) {
  // Point numbers swap together with the coordinates, and residual columns 7–9 are never touched.
  for (int row = 1; row < table.RowCount(); ++row) {
    for (int col = kSourceBlockFirst; col <= kSourceBlockLast; ++col) {
      // The source text is copied before it is overwritten; without the copy, both cells would end
      // up with the target text.
      const std::string source = table.Cell(col, row);
      table.SetCell(col, row, table.Cell(col + kBlockDistance, row));
      table.SetCell(col + kBlockDistance, row, source);
    }
  }
}

ExtentWindow ControlPointExtentWindow(const ZmGridModel& table) {
  // Only row 1 is used. For example, Xp "500" and Yp "200" give the window (−9500, −9800, 10500,
  // 10200).
  const double x = static_cast<double>(ParseNumber(table.Cell(kColXp, 1)));
  const double y = static_cast<double>(ParseNumber(table.Cell(kColYp, 1)));
  return {x - kControlPointWindowHalfSize, y - kControlPointWindowHalfSize,
          x + kControlPointWindowHalfSize, y + kControlPointWindowHalfSize};
}

}  // namespace velmora
