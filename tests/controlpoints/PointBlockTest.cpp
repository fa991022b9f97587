// The searches of the drawing commands over one point block of CalGrd: rows
// inside a picked rectangle and the row nearest to a picked point.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "controlpoints/ControlPointTable.h"
#include "controlpoints/PointBlock.h"

namespace velmora {
namespace {

struct RowPoint {
  const char* x;
  const char* y;
};

// A CalGrd whose source block holds `source` and whose target block holds the
// same points moved by 1000 in X (so a search in the wrong block finds nothing).
ZmGridModel TableOf(const std::vector<RowPoint>& source) {
  ZmGridModel table = MakeCalGrd();
  table.SetRowCount(static_cast<int>(source.size()) + 1);
  for (int i = 0; i < static_cast<int>(source.size()); ++i) {
    const int row = i + 1;
    table.SetCell(kColXp, row, source[i].x);
    table.SetCell(kColYp, row, source[i].y);
    if (*source[i].x) table.SetCell(kColXw, row, std::to_string(std::stod(source[i].x) + 1000));
    table.SetCell(kColYw, row, source[i].y);
  }
  return table;
}

TEST(PointBlock, BlockOfTheCurrentColumn) {
  for (int col : {0, 1, 2, 3}) EXPECT_EQ(BlockOfColumn(col), PointBlock::Source) << col;
  for (int col : {4, 5, 6, 7, 9}) EXPECT_EQ(BlockOfColumn(col), PointBlock::Target) << col;
}

TEST(PointBlock, PickedPointGoesIntoTheBlockWithThreeDecimals) {
  ZmGridModel table = TableOf({{"1", "2"}, {"3", "4"}});
  table.SetCell(kColNumberW, 2, "P7");
  PutPointIntoRow(table, PointBlock::Target, 2, 5567890.12345, 7401234.5);
  EXPECT_EQ(table.Cell(kColXw, 2), "5567890.123");
  EXPECT_EQ(table.Cell(kColYw, 2), "7401234.500");
  EXPECT_EQ(table.Cell(kColNumberW, 2), "P7");
  EXPECT_EQ(table.Cell(kColXp, 2), "3");
}

TEST(PointBlock, PointOfRowNeedsBothCells) {
  const ZmGridModel table = TableOf({{"10,5", "20"}, {"", "20"}, {"10", " "}});
  const std::optional<BlockPoint> p = PointOfRow(table, PointBlock::Source, 1);
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->x, 10.5);
  EXPECT_DOUBLE_EQ(p->y, 20);
  EXPECT_FALSE(PointOfRow(table, PointBlock::Source, 2));
  EXPECT_FALSE(PointOfRow(table, PointBlock::Source, 3));
  EXPECT_FALSE(PointOfRow(table, PointBlock::Source, 0)) << "the header holds no point";
  EXPECT_FALSE(PointOfRow(table, PointBlock::Source, 4));
}

TEST(PointBlock, RowsInsideRectangleIncludeTheBorder) {
  const ZmGridModel table = TableOf({
      {"100", "200"},      // 1: lower-left corner
      {"150", "250"},      // 2: inside
      {"200", "300"},      // 3: upper-right corner
      {"200.001", "250"},  // 4: just above
      {"150", "199.999"},  // 5: just left
      {"", ""},            // 6: empty row (0, 0 must not count)
      {"150", "300"},      // 7: on the right edge
  });
  const PointRectangle rectangle{100, 200, 200, 300};
  EXPECT_EQ(RowsInsideRectangle(table, PointBlock::Source, rectangle), (std::vector<int>{1, 2, 3, 7}));
  EXPECT_TRUE(RowsInsideRectangle(table, PointBlock::Target, rectangle).empty());
  const PointRectangle aroundOrigin{-1, -1, 1, 1};
  EXPECT_TRUE(RowsInsideRectangle(table, PointBlock::Source, aroundOrigin).empty())
      << "an empty row is no point at (0, 0)";
}

TEST(PointBlock, NearestRow) {
  struct Case {
    const char* what;
    std::vector<RowPoint> rows;
    double x, y;
    std::optional<int> nearest;
  };
  const Case cases[] = {
      {"the nearest of several", {{"0", "0"}, {"10", "10"}, {"4", "4"}}, 5, 5, 3},
      {"a tie keeps the earlier row", {{"0", "1"}, {"0", "-1"}}, 0, 0, 1},
      {"a coinciding first row ends the scan", {{"5", "5"}, {"5", "5"}}, 5, 5, 1},
      {"a coinciding later row wins", {{"6", "5"}, {"5", "5"}, {"5", "5"}}, 5, 5, 2},
      {"rows without a point are passed over", {{"", "3"}, {"9", "9"}}, 0, 3, 2},
      {"no row holds a point", {{"", ""}}, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const ZmGridModel table = TableOf(c.rows);
    EXPECT_EQ(NearestRow(table, PointBlock::Source, c.x, c.y), c.nearest) << c.what;
  }
  const ZmGridModel table = TableOf({{"0", "0"}, {"1000", "0"}});
  EXPECT_EQ(NearestRow(table, PointBlock::Target, 1000, 0), 1) << "the target block is searched";
}

}  // namespace
}  // namespace velmora
