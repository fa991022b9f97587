// The main window's commands that take points from the CAD drawing, driven
// through the real buttons against a scripted drawing: picking into the
// control-point table and the calculator, zoom, the nearest row, marking by
// a rectangle and "Rozpoznaj układ" from the active drawing.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>

#include "GuiFixture.h"
#include "ScriptedDrawingPicker.h"
#include "app/TDalveroFrm.h"
#include "app/TZmGrid.h"
#include "app/WorkspaceLink.h"
#include "common/Settings.h"
#include "controlpoints/ControlPointTable.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A point of the 2000/7 zone (X northing, Y easting) and its 1992 image.
constexpr double kZone7X = 5762899.772;
// The calculator test expects this point to give 461197.242 as its 1992 X, and the recognition
// tests expect it to select "2000/7".
constexpr double kZone7Y = 7500000.0;

// Builds a point as the scripted drawing hands it back, with 0 as its last coordinate. Each queued
// point answers one pick, in order. A pick made with nothing queued acts as an Escape in the CAD
// program, and the tests below rely on that.
cadlink::PickedPoint Clicked(double x, double y) { return {1, x, y, 0}; }

// Each test starts on a fresh copy of the shipped catalogue with a CAD platform present, so the
// drawing commands reach the scripted picker. A test that needs no platform switches it off
// itself.
class DrawingCommandsTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Start(CopyOfShippedCatalogue());
    drawing->platform = true;
  }
  void TearDown() override {
    // The next test starts with the window out of the topmost band.
    EXPECT_TRUE(WriteSettingBool(kSetupSection, kStayOnTopKey, false).ok);
    GuiTest::TearDown();
  }
  // The model behind the CalGrd view. Its data rows count from 1, and no helper here touches row
  // 0.
  ZmGridModel& Table() { return program->Link().Table(); }
  void ControlPointMode() {
    auto* points = Find<QWidget>("RadioButtonTtPoints");
    // Clicks near the left edge at half the button's height, as a user would, so the mode switch
    // goes through the button itself.
    QTest::mouseClick(points, Qt::LeftButton, {}, QPoint(5, points->height() / 2));
  }
  // Rows of (X, Y) in both blocks, the target block moved by 1000 in X.
  void FillTable(const std::vector<std::pair<const char*, const char*>>& rows) {
    // One row more than the pairs, because data rows start at 1: two pairs give a row count of 3.
    Table().SetRowCount(static_cast<int>(rows.size()) + 1);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      Table().SetCell(kColXp, i + 1, rows[i].first);
      Table().SetCell(kColYp, i + 1, rows[i].second);
      // The target X is the source text with "1" put in front, which adds 1000 only to a
      // three-digit X. So "100.5" becomes "1100.5", "1" becomes "11", and an empty X becomes "1".
      Table().SetCell(kColXw, i + 1, std::string("1") + rows[i].first);
      Table().SetCell(kColYw, i + 1, rows[i].second);
    }
  }
  // A click on the table cell (col, data row), as the user chooses it.
  void ClickCell(int col, int row) {
    auto* view = Find<TZmGrid>("CalGrd");
    // View rows start at 0 for data row 1, hence row - 1. Scrolling first makes visualRect give a
    // rectangle that can be clicked.
    const QModelIndex cell = view->model()->index(row - 1, col);
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    // A click that missed would leave the current cell elsewhere, so the test stops here instead
    // of acting on the wrong cell.
    ASSERT_EQ(Table().Col(), col);
    ASSERT_EQ(Table().Row(), row);
  }
  void FromTableMenu(const char* item) {
    Click("BtnMoreOptions");
    Trigger(item);
    // Hides any popup left open by BtnMoreOptions, so it cannot take the next clicks.
    if (QWidget* menu = Find<QWidget>("PopupMenuCalGrd")) menu->hide();
  }
  std::vector<int> MarkedRows() {
    std::vector<int> rows;
    for (int row = 1; row < Table().RowCount(); ++row)
      if (Table().IsMarked(row)) rows.push_back(row);
    return rows;
  }
  std::string Cells(int row) {
    std::string text;
    // Prints columns 1 to kColYw, each followed by "|". With an empty first column, row 2 of the
    // first test reads "|3|4|P7|5567890.123|7401234.568|".
    for (int col = 1; col <= kColYw; ++col) text += Table().Cell(col, row) + "|";
    return text;
  }
};

TEST_F(DrawingCommandsTest, APickedPointLandsInTheBlockOfTheCurrentColumn) {
  // Stay-on-top is switched on first, so the pick can be seen to drop it for the CAD window and to
  // restore it afterwards.
  Trigger("MenuStayOnTop");
  ControlPointMode();
  FillTable({{"1", "2"}, {"3", "4"}});
  Table().SetCell(kColNumberW, 2, "P7");

  // A target-block cell makes the pick ask for the secondary system and write into row 2's target
  // X and Y, rounded to three decimals. So 5567890.12345 becomes 5567890.123 and 7401234.5678
  // becomes 7401234.568, while the number P7 stays.
  ClickCell(kColNumberW, 2);
  drawing->points.push_back(Clicked(5567890.12345, 7401234.5678));
  Click("BtnPickPoint");
  ASSERT_EQ(drawing->calls.size(), 1u);
  EXPECT_EQ(drawing->calls[0].operation, "PickPoint");
  EXPECT_EQ(drawing->calls[0].prompt, QString::fromUtf8("Kliknij punkt w układzie wtórnym:"));
  EXPECT_FALSE(drawing->calls[0].windowOnTop) << "the CAD window must be able to come in front";
  EXPECT_TRUE(IsStayOnTop(&program->Window())) << "the state of \"&Zawsze na wierzchu\" is back";
  EXPECT_EQ(Cells(2), "|3|4|P7|5567890.123|7401234.568|");

  // Now a source-block cell: 10 is written as "10.000" and 20.0006 rounds to "20.001". Row 1's
  // target cells stay as FillTable set them.
  ClickCell(kColYp, 1);
  drawing->points.push_back(Clicked(10, 20.0006));
  Click("BtnPickPoint");
  EXPECT_EQ(drawing->calls.back().prompt,
            QString::fromUtf8("Kliknij punkt w układzie pierwotnym:"));
  EXPECT_EQ(Cells(1), "|10.000|20.001||11|2|");

  // Escape in the CAD program: nothing changes.
  const std::string before = Cells(1) + Cells(2);
  // No point is queued, so the picker reports a cancelled pick.
  Click("BtnPickPoint");
  EXPECT_EQ(Cells(1) + Cells(2), before);
  EXPECT_TRUE(IsStayOnTop(&program->Window()));
  // Neither the picks nor the cancel showed any message.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DrawingCommandsTest, WithoutACadPlatformNothingHappens) {
  // Without a platform, none of the drawing commands below may call the picker or change the
  // table, the marks or the calculator field. This holds for the table, the table menu and the
  // other pages, even with a point and a rectangle queued.
  drawing->platform = false;
  ControlPointMode();
  FillTable({{"1", "2"}});
  ClickCell(kColXp, 1);
  drawing->points.push_back(Clicked(5, 6));
  drawing->rectangles.push_back({1, 0, 0, 10, 10});
  Click("BtnPickPoint");
  Click("BtnZoomToPoint");
  Click("BtnFindNearest");
  FromTableMenu("MenuItemMarkByRectangle");
  ShowPage(kPageCalculator);
  Click("BtnCalcPickPoint");
  Click("BtnCalcZoomToPoint");
  ShowPage(kPageSetup);
  auto* between = Find<QWidget>("RadioButtonTtProj");
  // Switches the setup page to RadioButtonTtProj before BtnRecognize, so recognition is also tried
  // in that mode.
  QTest::mouseClick(between, Qt::LeftButton, {}, QPoint(5, between->height() / 2));
  Click("BtnRecognize");
  EXPECT_TRUE(drawing->calls.empty());
  EXPECT_EQ(Cells(1), "|1|2||11|2|");
  EXPECT_TRUE(MarkedRows().empty());
  EXPECT_EQ(Find<QLineEdit>("ValEditXp")->text(), "0");
  EXPECT_TRUE(boxes.empty()) << boxes[0].text;
}

TEST_F(DrawingCommandsTest, ZoomGoesToTheCurrentRowsPointOfTheBlock) {
  ControlPointMode();
  // Row 2 has no source X, so its target X is just "1".
  FillTable({{"100.5", "200"}, {"", "300"}});
  ClickCell(kColXw, 1);
  Click("BtnZoomToPoint");
  ASSERT_EQ(drawing->calls.size(), 1u);
  const ScriptedDrawingPicker::Call& zoom = drawing->calls[0];
  EXPECT_EQ(zoom.operation, "ZoomToPoint");
  EXPECT_EQ(zoom.prompt, QString::fromUtf8("Kliknij aby przesunąć widok do wybranego punktu"));
  // The zoom uses the target block: X 100.5 becomes 1100.5 through FillTable, Y stays 200, and z
  // is 0.
  EXPECT_DOUBLE_EQ(zoom.x, 1100.5);
  EXPECT_DOUBLE_EQ(zoom.y, 200);
  EXPECT_DOUBLE_EQ(zoom.z, 0);

  ClickCell(kColXp, 2);  // no X: no zoom
  Click("BtnZoomToPoint");
  EXPECT_EQ(drawing->calls.size(), 1u);
}

TEST_F(DrawingCommandsTest, ARectangleDraggedEitherWayMarksTheRowsInsideItBorderIncluded) {
  ControlPointMode();
  // Rows 1 (100, 200) and 4 (200, 300) lie on the border of the dragged area, and row 2 lies
  // inside it. Row 3, with an X of 250, lies outside, and row 5's empty cells never mark, hence
  // {1, 2, 4}.
  FillTable({{"100", "200"}, {"150", "250"}, {"250", "250"}, {"200", "300"}, {"", ""}});
  ClickCell(kColXp, 1);
  const cadlink::PickedRectangle dragged[] = {
      {1, 100, 200, 300, 200},  // lower left to upper right
      {1, 200, 300, 200, 100},  // upper right to lower left, as the corners came
  };
  for (const cadlink::PickedRectangle& rectangle : dragged) {
    // Clearing the marks before each drag keeps the second pass from passing on the first pass's
    // marks.
    Table().UnmarkAll();
    drawing->rectangles.push_back(rectangle);
    FromTableMenu("MenuItemMarkByRectangle");
    EXPECT_EQ(drawing->calls.back().operation, "PickRectangle");
    EXPECT_EQ(drawing->calls.back().prompt,
              QString::fromUtf8("Zaznacz prostokątny obszar w układzie pierwotnym:"));
    // The CAD window must be able to come forward during the drag as well.
    EXPECT_FALSE(drawing->calls.back().windowOnTop);
    EXPECT_EQ(MarkedRows(), (std::vector<int>{1, 2, 4}));
  }

  // The target block: its X are 1000 more.
  Table().UnmarkAll();
  // A target-block cell makes the drag work on Xw and Yw. FillTable set those X values 1000 higher
  // (1100, 1150, 1250, 1200), so the shifted rectangle marks the same rows.
  ClickCell(kColYw, 3);
  drawing->rectangles.push_back({1, 1100, 200, 300, 1200});
  FromTableMenu("MenuItemMarkByRectangle");
  EXPECT_EQ(drawing->calls.back().prompt,
            QString::fromUtf8("Zaznacz prostokątny obszar w układzie wtórnym:"));
  EXPECT_EQ(MarkedRows(), (std::vector<int>{1, 2, 4}));

  // Cancelled: the marks stay as they are.
  FromTableMenu("MenuItemMarkByRectangle");
  EXPECT_EQ(MarkedRows(), (std::vector<int>{1, 2, 4}));
}

TEST_F(DrawingCommandsTest, TheNearestRowBecomesCurrentAndACoincidingFirstRowEndsTheSearch) {
  ControlPointMode();
  // Rows 1 and 3 hold the same point, and row 4 lies close to row 2.
  FillTable({{"10", "10"}, {"50", "50"}, {"10", "10"}, {"48", "49"}});
  ClickCell(kColXp, 2);
  drawing->points.push_back(Clicked(10, 10));
  // The click at (10, 10) coincides with both rows 1 and 3. Row 1 wins because the search ends at
  // the first exact match, and the current row moves off row 2.
  Click("BtnFindNearest");
  EXPECT_EQ(drawing->calls.back().prompt,
            QString::fromUtf8("Wskaż punkt, który chcesz odszukać w tabelce"));
  EXPECT_EQ(Table().Row(), 1);

  drawing->points.push_back(Clicked(47, 49));
  // Distances from (47, 49): row 2 at (50, 50) is about 3.16 away (3 and 1), while row 4 at (48,
  // 49) is exactly 1 away, so row 4 becomes current.
  Click("BtnFindNearest");
  EXPECT_EQ(Table().Row(), 4);
  // Data row 4 is view row 3, since view rows count from 0.
  EXPECT_EQ(Find<TZmGrid>("CalGrd")->currentIndex().row(), 3) << "the view follows";

  Click("BtnFindNearest");  // cancelled
  EXPECT_EQ(Table().Row(), 4);
}

TEST_F(DrawingCommandsTest, TheCalculatorTakesAPickedPointAndZoomsToItsResult) {
  // The calculator converts from 2000/7 to 1992, so the picked 2000/7 point gives a result.
  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "1992");
  ShowPage(kPageCalculator);
  drawing->points.push_back(Clicked(kZone7X, kZone7Y));
  Click("BtnCalcPickPoint");
  EXPECT_EQ(drawing->calls.back().prompt, QString::fromUtf8("Wskaż punkt:"));
  // The picked X shows a decimal comma and the Y no decimals, and the calculation still yields
  // 461197.242 from them.
  EXPECT_EQ(Find<QLineEdit>("ValEditXp")->text(), "5762899,772");
  EXPECT_EQ(Find<QLineEdit>("ValEditYp")->text(), "7500000");
  Click("BtnCalculate");
  ASSERT_EQ(Find<QLineEdit>("EditXw")->text(), "461197.242");

  Click("BtnCalcZoomToPoint");
  const ScriptedDrawingPicker::Call& zoom = drawing->calls.back();
  EXPECT_EQ(zoom.operation, "ZoomToPoint");
  // The calculator's zoom passes no prompt, unlike the table's zoom.
  EXPECT_TRUE(zoom.prompt.isEmpty());
  EXPECT_DOUBLE_EQ(zoom.x, 461197.242);
  // Y is compared with the field's own text, so only X is checked against a known number.
  EXPECT_DOUBLE_EQ(zoom.y, Find<QLineEdit>("EditYw")->text().toDouble());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DrawingCommandsTest, RecognitionFromTheActiveDrawing) {
  Choose("ComboBoxProj1", "1992");
  // With no file listed, BtnRecognize asks the drawing for a sample. The 2000/7 point must select
  // 2000/7 both in the combo and in the window's SourceName.
  drawing->sample = {true, kZone7X, kZone7Y};
  Click("BtnRecognize");  // no file listed: the drawing
  EXPECT_EQ(drawing->calls.back().operation, "GetDrawingSamplePoint");
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText(), "2000/7");
  EXPECT_EQ(program->Window().SourceName(), "2000/7");

  // The link could not take a point: it has said so itself.
  Choose("ComboBoxProj1", "1992");
  // An empty sample is a point the link could not take. It gives no message, and the combo keeps
  // 1992.
  drawing->sample = {};
  Click("BtnRecognize");
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText(), "1992");
  // A point in no listed system gives exactly one message.
  drawing->sample = {true, 1.5, 2.5};
  Click("BtnRecognize");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Nie rozpoznano układu współrzędnych.");
}

TEST_F(DrawingCommandsTest, WithFilesListedAndACadProgramConnectedAMenuOffersBothSamples) {
  const fs::path folder = MakeScratchFolder("recognize");
  const fs::path file = folder / "points.txt";
  WriteFile(file, "1 5762899.772 7500000.000\n");  // 2000/7
  ShowPage(kPageFiles);
  program->Window().DropFiles({QString::fromStdString(file.string())});
  ShowPage(kPageSetup);
  drawing->sample = {true, 5800000.5, 5500000.5};  // 2000/5

  Choose("ComboBoxProj1", "1992");
  // With a file listed and a platform present, BtnRecognize only opens a menu. The drawing is
  // asked only after MenuItemRecognizeFromDrawing.
  Click("BtnRecognize");
  auto* menu = Find<QMenu>("PopupMenuRecognize");
  EXPECT_TRUE(menu->isVisible());
  EXPECT_TRUE(drawing->calls.empty()) << "nothing is asked before the user chooses";
  Trigger("MenuItemRecognizeFromDrawing");
  // Triggering the action leaves the popup shown, so it is hidden by hand. The isVisible check
  // after the platform is switched off depends on this.
  menu->hide();
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText(), "2000/5");

  Click("BtnRecognize");
  Trigger("MenuItemRecognizeFromFiles");
  menu->hide();
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText(), "2000/7");
  // Recognising from the files did not ask the drawing again: the one call is the earlier drawing
  // sample.
  EXPECT_EQ(drawing->calls.size(), 1u);

  // Without a CAD program the files are used at once.
  drawing->platform = false;
  Choose("ComboBoxProj1", "1992");
  Click("BtnRecognize");
  // No menu this time: the listed file is read at once, turning 1992 back into 2000/7.
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText(), "2000/7");
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace velmora::test
