/*
 * Tests the two ways a row of a control-point grid is filled from an attached point list. In the
 * first, a number typed into a block's number column is looked up, and that block's X and Y cells
 * are filled. In the second, a picked point is put into whichever block holds the current column.
 * Failed calls return false and leave the other cells as they were.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controlpoints/ControlPointTable.h"
#include "pointdb/CellLookup.h"
#include "pointdb/PointDatabaseLink.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

// Writes a two-point list and attaches it through the shipped library. Point 102 has no height and
// writes its Y with a comma as the decimal mark, so it reads as 0.25.
std::unique_ptr<TCoordTable> SurveyLink() {
  const auto file = test::WriteFile(test::MakeScratchFolder("survey") / "survey.txt",
                                    "101 5762899.7724 7500000 210.5 slup\n"
                                    "102 -12.5 0,25\n");
  std::unique_ptr<TCoordTable> link;
  const std::string library = VELMORA_SHIPPED_POINT_LIBRARY;
  EXPECT_TRUE(AttachPointDatabase(link, file.string(), [library] { return library; }));
  return link;
}

TEST(CellLookup, KnownNumberFillsTheNextTwoColumnsUnknownChangesNothing) {
  const auto link = SurveyLink();
  ZmGridModel table = MakeCalGrd();
  table.SetRowCount(3);
  table.SetCell(kColNumberP, 1, "101");
  table.SetCell(kColNumberW, 1, "102");
  table.SetCell(kColNumberP, 2, "999");
  table.SetCell(kColXp, 2, "keep");
  table.SetCell(kColXw, 2, "keep");

  EXPECT_TRUE(FillCoordinatesFromDatabase(table, kColNumberP, 1, *link));
  // Coordinates are written with three decimals, so the list's 5762899.7724 becomes 5762899.772
  // and 7500000 becomes 7500000.000.
  EXPECT_EQ(table.Cell(kColXp, 1), "5762899.772");
  EXPECT_EQ(table.Cell(kColYp, 1), "7500000.000");
  EXPECT_TRUE(FillCoordinatesFromDatabase(table, kColNumberW, 1, *link));
  EXPECT_EQ(table.Cell(kColXw, 1), "-12.500");
  EXPECT_EQ(table.Cell(kColYw, 1), "0.250");

  // An unknown number, a column that holds no number, a row outside the table.
  EXPECT_FALSE(FillCoordinatesFromDatabase(table, kColNumberP, 2, *link));
  // The X cell now holds a known number, but X is not a number column, so the next lookup fails
  // and the cell keeps its text.
  table.SetCell(kColXp, 2, "101");
  EXPECT_FALSE(FillCoordinatesFromDatabase(table, kColXp, 2, *link));
  EXPECT_FALSE(FillCoordinatesFromDatabase(table, kColNumberP, 7, *link));
  EXPECT_EQ(table.Cell(kColXp, 2), "101");
  EXPECT_EQ(table.Cell(kColYp, 2), "");
  EXPECT_EQ(table.Cell(kColXw, 2), "keep");
}

TEST(CellLookup, PickedPointGoesIntoTheBlockOfTheCurrentColumn) {
  const auto link = SurveyLink();
  ZmGridModel table = MakeCalGrd();
  table.SetRowCount(2);
  // With no height filter, the point nearest the origin is 102 at (-12.5, 0.25), far closer than
  // 101.
  const DatabasePoint* point = link->FindNearestPoint(false, 0, 0);
  ASSERT_NE(point, nullptr);
  // A Y column of the second block selects that block, so its number, X and Y are all set while
  // the first block stays empty.
  EXPECT_TRUE(PutDatabasePoint(table, kColYw, 1, *point));
  EXPECT_EQ(table.Cell(kColNumberW, 1), "102");
  EXPECT_EQ(table.Cell(kColXw, 1), "-12.500");
  EXPECT_EQ(table.Cell(kColYw, 1), "0.250");
  EXPECT_EQ(table.Cell(kColNumberP, 1), "");
  EXPECT_TRUE(PutDatabasePoint(table, kColNumberP, 1, *point));
  EXPECT_EQ(table.Cell(kColXp, 1), "-12.500");
  // Residual and row-number columns belong to neither block, so nothing is put.
  EXPECT_FALSE(PutDatabasePoint(table, kColResidualX, 1, *point));
  EXPECT_FALSE(PutDatabasePoint(table, kColRowNumber, 1, *point));
}

}  // namespace
}  // namespace velmora
