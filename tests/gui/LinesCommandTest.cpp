// "Pobierz punkty dostosowania z linii na rysunku" through the table's menu
// against a scripted points dump: the lines' vertices become control-point
// rows in order, the MicroStation macro's form (1-based, levels) too, and the
// table comes back after the CAD program fails.
#include <QTest>

#include "GuiFixture.h"
#include "ScriptedDrawingPicker.h"
#include "app/TZmGrid.h"
#include "app/WorkspaceLink.h"
#include "common/Numbers.h"
#include "controlpoints/ControlPointTable.h"
#include "drawing/PointsDump.h"

namespace velmora::test {
namespace {

constexpr int kLines = 10;

class LinesCommandTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Start(CopyOfShippedCatalogue());
    drawing->platform = true;
    auto* points = Find<QWidget>("RadioButtonTtPoints");  // the control-point table is shown
    QTest::mouseClick(points, Qt::LeftButton, {}, QPoint(5, points->height() / 2));
    drawing->whileDumping = [this] { hiddenWhileDumping = Find<TZmGrid>("CalGrd")->isHidden(); };
    // A row the command must clear.
    Table().SetRowCount(3);
    Table().SetCell(kColXp, 2, "1");
    Table().SetCell(kColYp, 2, "2");
  }
  ZmGridModel& Table() { return program->Link().Table(); }
  void RunCommand() {
    Click("BtnMoreOptions");
    Trigger("MenuItemPointsFromLines");
    if (QWidget* menu = Find<QWidget>("PopupMenuCalGrd")) menu->hide();
    ASSERT_FALSE(drawing->calls.empty());
    EXPECT_EQ(drawing->calls.back().operation, "DumpPoints");
    EXPECT_EQ(drawing->calls.back().kind, kDumpTwoPointLines);
    EXPECT_EQ(drawing->calls.back().scope, 2);  // the most recently drawn group
    EXPECT_TRUE(hiddenWhileDumping);
    EXPECT_FALSE(Find<TZmGrid>("CalGrd")->isHidden());
  }
  std::string Row(int row) {
    return Table().Cell(kColXp, row) + " " + Table().Cell(kColYp, row) + " " + Table().Cell(kColXw, row) + " " +
           Table().Cell(kColYw, row);
  }
  int FilledRows() {
    int rows = 0;
    for (int row = 1; row < Table().RowCount(); ++row)
      if (!Table().Cell(kColXp, row).empty()) ++rows;
    return rows;
  }
  bool hiddenWhileDumping = false;
};

TEST_F(LinesCommandTest, TenTwoPointLinesBecomeTenRowsInOrder) {
  std::string dump;
  for (int i = 0; i < kLines; ++i) {
    dump += PointsDumpVertex(0, {7500000.125 + i, 5600000.5 + 2 * i, 0});
    dump += "\n" + PointsDumpVertex(1, {7500100.0004 + i, 5600200.2506 + 2 * i, 0}) + "\n";
  }
  drawing->dumps.push_back(dump);
  RunCommand();
  ASSERT_EQ(FilledRows(), kLines);
  for (int i = 0; i < kLines; ++i) {
    SCOPED_TRACE(i);
    // Xp, Yp from the first vertex, Xw, Yw from the second (X = CAD y).
    EXPECT_EQ(Row(i + 1), FormatFixed(3, 5600000.5 + 2 * i) + " " + FormatFixed(3, 7500000.125 + i) + " " +
                              FormatFixed(3, 5600200.2506 + 2 * i) + " " + FormatFixed(3, 7500100.0004 + i));
  }
}

TEST_F(LinesCommandTest, MacroDumpCountsFromOneAndKeepsTheLastLinesLevel) {
  // Str$ numbers between blanks; the older line on level 5 is left out.
  drawing->dumps.push_back(
      " 1  7400000.5  5500000.25  0  5\n 2  7400001  5500001  0  5\n"
      " 1  7500000.125  5600000.5  0  7\n 2  7500100  5600200.25  0  7\n"
      " 1  7500001  5600002  0  7\n 2  7500101  5600202  0  7\n");
  RunCommand();
  ASSERT_EQ(FilledRows(), 2);
  EXPECT_EQ(Row(1), "5600000.500 7500000.125 5600200.250 7500100.000");
  EXPECT_EQ(Row(2), "5600002.000 7500001.000 5600202.000 7500101.000");
}

TEST_F(LinesCommandTest, TheTableIsShownAgainWhenTheDumpFails) {
  for (const std::optional<std::string>& failure : {std::optional<std::string>(), std::optional<std::string>("")}) {
    drawing->dumps.push_back(failure);  // the CAD program throws; an empty dump
    RunCommand();
    EXPECT_EQ(FilledRows(), 0);
  }
  RunCommand();  // no dump at all
  EXPECT_EQ(FilledRows(), 0);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace velmora::test
