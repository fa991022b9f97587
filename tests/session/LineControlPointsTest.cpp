// Control points from lines drawn in the drawing: the table is emptied and
// gets one row per two-point line of the dump, in the dump's order.
#include "session/LineControlPoints.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/Numbers.h"
#include "controlpoints/ControlPointTable.h"
#include "drawing/PointsDump.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

TEST(LineControlPoints, TenLinesBecomeTenRowsAndTheDumpIsDeleted) {
  ZmGridModel table = MakeCalGrd();
  AddPointPair(table, 1, 2, 3, 4);  // rows of an earlier run are dropped
  AddPointPair(table, 5, 6, 7, 8);
  AddPointPair(table, 5, 6, 7, 8);
  std::string dump;
  for (int i = 0; i < 10; ++i) {
    dump += PointsDumpVertex(0, {7500000.1234 + i, 5600000.5 + i, 0}) + "\n";
    dump += PointsDumpVertex(1, {7500100.0 + i, 5600200.0 + i, 0}) + "\n";
  }
  const auto path = test::WriteFile(test::MakeScratchFolder("lines") / "dump.tmp", dump);

  EXPECT_EQ(FillTableFromLineDump(table, path.string()), 10);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(table.RowCount(), 11);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const int row = i + 1;
    EXPECT_EQ(table.Cell(kColXp, row), FormatFixed(3, 5600000.5 + i));
    EXPECT_EQ(table.Cell(kColYp, row), FormatFixed(3, 7500000.1234 + i));
    EXPECT_EQ(table.Cell(kColXw, row), FormatFixed(3, 5600200.0 + i));
    EXPECT_EQ(table.Cell(kColYw, row), FormatFixed(3, 7500100.0 + i));
  }
  EXPECT_EQ(table.Cell(kColYp, 1), "7500000.123");
}

TEST(LineControlPoints, AMissingDumpLeavesTheTableEmpty) {
  ZmGridModel table = MakeCalGrd();
  AddPointPair(table, 1, 2, 3, 4);
  EXPECT_EQ(FillTableFromLineDump(table, (test::MakeScratchFolder("none") / "missing.tmp").string()), 0);
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_TRUE(table.IsRowEmpty(1));
  EXPECT_EQ(table.Row(), 1);
}

}  // namespace
}  // namespace velmora
