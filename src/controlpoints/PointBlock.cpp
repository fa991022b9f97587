/*
 * Reads and writes one point block (source or target) of CalGrd rows, choosing its three columns
 * through ColumnsOf. PointOfRow is the only reader. RowsInsideRectangle and NearestRow scan data
 * rows 1..RowCount−1 through it, so blank or out-of-range rows are skipped the same way in every
 * search.
 */
#include "controlpoints/PointBlock.h"

#include <string>

#include "common/Geometry.h"
#include "common/Numbers.h"
#include "controlpoints/ControlPointTable.h"

namespace velmora {
namespace {

constexpr PointBlockColumns kSourceColumns{kColNumberP, kColXp, kColYp};
constexpr PointBlockColumns kTargetColumns{kColNumberW, kColXw, kColYw};

bool IsBlank(const std::string& text) {
  // Only spaces and tabs count as blank, and an empty string is blank.
  return text.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

PointBlock BlockOfColumn(int col) {
  // Columns 0–3, including the row-number column 0, all map to the source block.
  return col >= kColNumberW ? PointBlock::Target : PointBlock::Source;
}

PointBlockColumns ColumnsOf(PointBlock block) {
  return block == PointBlock::Target ? kTargetColumns : kSourceColumns;
}

std::optional<BlockPoint> PointOfRow(const ZmGridModel& table, PointBlock block, int row) {
  // Row 0 is the header and never holds a point.
  if (row < 1 || row >= table.RowCount()) return std::nullopt;
  const PointBlockColumns columns = ColumnsOf(block);
  const std::string& x = table.Cell(columns.x, row);
  const std::string& y = table.Cell(columns.y, row);
  // A cell that is not blank but not numeric still yields whatever ParseNumber returns.
  if (IsBlank(x) || IsBlank(y)) return std::nullopt;
  return BlockPoint{static_cast<double>(ParseNumber(x)), static_cast<double>(ParseNumber(y))};
}

void PutPointIntoRow(ZmGridModel& table, PointBlock block, int row, double x, double y) {
  if (row < 1 || row >= table.RowCount()) return;
  const PointBlockColumns columns = ColumnsOf(block);
  table.SetCell(columns.x, row, FormatFixed(kTableCoordinateDecimals, x));
  table.SetCell(columns.y, row, FormatFixed(kTableCoordinateDecimals, y));
}

std::vector<int> RowsInsideRectangle(const ZmGridModel& table, PointBlock block,
                                     const PointRectangle& rectangle) {
  std::vector<int> rows;
  for (int row = 1; row < table.RowCount(); ++row) {
    const std::optional<BlockPoint> p = PointOfRow(table, block, row);
    if (p && p->x >= rectangle.xMin && p->x <= rectangle.xMax && p->y >= rectangle.yMin &&
        p->y <= rectangle.yMax)
      rows.push_back(row);
  }
  return rows;
}

std::optional<int> NearestRow(const ZmGridModel& table, PointBlock block, double x, double y) {
  std::optional<int> nearest;
  long double best = 0;
  for (int row = 1; row < table.RowCount(); ++row) {
    const std::optional<BlockPoint> p = PointOfRow(table, block, row);
    if (!p) continue;
    const long double distance = Distance2D(x, y, p->x, p->y);
    // The first point found is always taken, and on a tie the earlier row is kept.
    if (!nearest || distance < best) {
      nearest = row;
      best = distance;
    }
    // An exact hit cannot be beaten, so the scan stops there.
    if (distance == 0) break;
  }
  return nearest;
}

}  // namespace velmora
