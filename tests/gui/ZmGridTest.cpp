// The control-point table TZmGrid through keys and clicks: what it shows,
// its keyboard rules, block copy and paste; on the window: the table menu,
// CSV files through the file dialogs, and "Oblicz parametry transformacji"
// with its residual plot, whose text and residuals equal velmora-cli fit.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <cmath>
#include <random>

#include "GuiFixture.h"
#include "ScriptedFileChooser.h"
#include "app/FileChooser.h"
#include "app/TDalveroFrm.h"
#include "app/TResidualPlot.h"
#include "app/TZmGrid.h"
#include "app/WorkspaceLink.h"
#include "common/Numbers.h"
#include "controlpoints/ControlPointTable.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

// Cells of columns 1..last of a grid row, joined by "|".
std::string RowText(const ZmGridModel& table, int row) {
  // Column 0 is left out, so a nine-column data part gives nine fields and eight bars; an empty
  // row reads "||||||||".
  std::string text;
  for (int col = 1; col < table.ColCount(); ++col) {
    if (col > 1) text += '|';
    text += table.Cell(col, row);
  }
  return text;
}

// ---------------------------------------------------------------- the widget alone

class ZmGridWidgetTest : public ::testing::Test {
 protected:
  // GuiApplication() must exist before any widget is built. The tests change `table` and read the
  // view, so the grid shows this fixture's table.
  void SetUp() override {
    GuiApplication();
    grid = std::make_unique<TZmGrid>(table);
    grid->resize(700, 300);
    grid->show();
    // Key clicks only reach a widget that is shown and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
  }
  void TearDown() override {
    grid.reset();
    // One test switches the default locale to Polish; resetting it keeps the "." separator for the
    // tests after it.
    QLocale::setDefault(QLocale::c());
  }

  // Table row 0 holds the captions, so n data rows need n+1 rows: Fill(2) gives RowCount 3 with
  // "P1" and "P2".
  void Fill(int rows) {
    table.SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) table.SetCell(kColNumberP, r, "P" + std::to_string(r));
  }
  // View rows are table rows minus one because the caption row is not a view row: Go(kColXp, 2)
  // picks view row 1.
  void Go(int col, int row) { grid->setCurrentIndex(grid->model()->index(row - 1, col)); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(grid.get(), key, modifiers);
  }
  // Types into the current cell's editor and presses Enter.
  void EnterText(const QString& text) {
    grid->edit(grid->currentIndex());
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the editor commits and closes queued
    // Without this the closed editor lingers as a child of the viewport, and the next EnterText
    // could find it instead of the new one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QString Shown(int col, int row, int role = Qt::DisplayRole) {
    return grid->model()->index(row - 1, col).data(role).toString();
  }
  // This is the table's own current row, numbered like the table (first data row 1), not the
  // view's.
  int Current() const { return table.Row(); }

  ZmGridModel table = MakeCalGrd();
  std::unique_ptr<TZmGrid> grid;
};

TEST_F(ZmGridWidgetTest, ShowsCaptionsRowNumbersMarksAndTheLocalesDecimalSeparator) {
  Fill(2);
  table.SetCell(kColXp, 1, "5512345,5");
  table.SetCell(kColYp, 1, "12.34567");
  EXPECT_EQ(grid->model()->headerData(kColXp, Qt::Horizontal).toString(), "Xp");
  EXPECT_EQ(Shown(0, 2), "2");
  // A comma is read as the decimal point, and numeric columns are shown with three decimals in the
  // default locale.
  EXPECT_EQ(Shown(kColXp, 1), "5512345.500");
  EXPECT_EQ(Shown(kColXp, 1, Qt::EditRole), "5512345,5") << "the cell keeps its text";
  QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
  // After the switch, "12.34567" is rounded to three places and shown with the Polish comma.
  EXPECT_EQ(Shown(kColYp, 1), "12,346");
  EXPECT_EQ(Shown(kColNumberP, 1), "P1") << "text columns as they are";

  const auto align = [&](int col) { return grid->model()->index(0, col).data(Qt::TextAlignmentRole).toInt(); };
  EXPECT_TRUE(align(kColNumberP) & Qt::AlignLeft);
  EXPECT_TRUE(align(kColXp) & Qt::AlignRight);

  // Table row 2 is view row 1; its mark colours only column 0, and RowSelectionDisplayMode 0 hides
  // it.
  table.MarkRow(2);
  EXPECT_TRUE(grid->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
  EXPECT_FALSE(grid->model()->index(1, kColXp).data(Qt::BackgroundRole).isValid())
      << "only column 0 shows the mark";
  EXPECT_FALSE(grid->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
  table.RowSelectionDisplayMode = 0;
  EXPECT_FALSE(grid->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
}

TEST_F(ZmGridWidgetTest, DownOnTheLastRowAppendsOnlyWhenRowsMayChange) {
  Fill(2);
  Go(kColXp, 2);
  // Row 2 is the last of three rows, so Down appends: RowCount 4, current row 3.
  Key(Qt::Key_Down);
  EXPECT_EQ(table.RowCount(), 4);
  EXPECT_EQ(Current(), 3);
  Key(Qt::Key_Up);
  // Down from row 2 is not from the last row (3), so nothing is added. With RowCountChanging
  // false, Down on row 3 adds nothing either.
  Key(Qt::Key_Down);
  EXPECT_EQ(table.RowCount(), 4) << "not on the last row";
  table.RowCountChanging = false;
  Key(Qt::Key_Down);
  EXPECT_EQ(table.RowCount(), 4);
}

TEST_F(ZmGridWidgetTest, F5MarksAndMovesDownButStaysOnTheLastRow) {
  Fill(2);
  Go(kColXp, 1);
  // F5 marks the row and moves down. On the last row it stays put, so a second F5 there toggles
  // the mark off.
  Key(Qt::Key_F5);
  EXPECT_TRUE(table.IsMarked(1));
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(grid->currentIndex().row(), 1) << "the view follows the table";
  Key(Qt::Key_F5);
  EXPECT_TRUE(table.IsMarked(2));
  EXPECT_EQ(Current(), 2);
  Key(Qt::Key_F5);
  EXPECT_FALSE(table.IsMarked(2));
}

TEST_F(ZmGridWidgetTest, EnterMovesRightAndWrapsToColumnOneOfTheNextRow) {
  Fill(2);
  Go(kColXp, 1);
  EnterText("100");
  EXPECT_EQ(table.Cell(kColXp, 1), "100");
  EXPECT_EQ(table.Col(), kColYp);
  // kColResidualXY is the last column, so Enter there goes to column 1 of the next row, and
  // appends a row when it is pressed on the last one.
  Go(kColResidualXY, 1);
  EnterText("x");
  EXPECT_EQ(table.Col(), 1);
  EXPECT_EQ(Current(), 2);
  Go(kColResidualXY, 2);
  EnterText("y");
  EXPECT_EQ(table.RowCount(), 4) << "Enter in the last cell appends a row";
  EXPECT_EQ(Current(), 3);
  EXPECT_EQ(table.Col(), 1);
  // Leaving an open editor for another row is no Enter: the cell chosen stays current.
  grid->edit(grid->currentIndex());
  Go(kColXp, 1);
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(table.Col(), kColXp);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // With rows fixed, Enter in the last cell still wraps to column 1 but stays on row 3.
  table.RowCountChanging = false;
  Go(kColResidualXY, 3);
  EnterText("z");
  EXPECT_EQ(table.RowCount(), 4);
  EXPECT_EQ(Current(), 3);
  EXPECT_EQ(table.Col(), 1);
}

TEST_F(ZmGridWidgetTest, CtrlWInsertsAndCtrlKDeletesOnlyWhenRowsMayChange) {
  Fill(3);
  int inserted = 0, deleted = 0;
  table.OnInsRow = [&] { ++inserted; };
  table.OnDelRow = [&] { ++deleted; };
  Go(kColXp, 2);
  // Ctrl+W inserts an empty row at row 2, giving P1, empty, P2, P3. Ctrl+K on row 1 then removes
  // P1, leaving empty, P2, P3 in RowCount 4. Each callback fires once.
  Key(Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(RowText(table, 2), "||||||||");
  EXPECT_EQ(table.Cell(kColNumberP, 3), "P2");
  Go(kColXp, 1);
  Key(Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(table.Cell(kColNumberP, 1), "");
  EXPECT_EQ(table.Cell(kColNumberP, 2), "P2");
  EXPECT_EQ(table.RowCount(), 4);
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(deleted, 1);

  table.RowCountChanging = false;
  Key(Qt::Key_W, Qt::ControlModifier);
  Key(Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(table.RowCount(), 4);
  EXPECT_EQ(table.Cell(kColNumberP, 2), "P2");
}

TEST_F(ZmGridWidgetTest, LeavingAnEditedZCellShowsItAsDisplayed) {
  Fill(1);
  // The caption row's code "f2z" makes an edited Xp cell be rewritten with two decimals on
  // leaving: "1,5" becomes "1.50".
  table.SetCell(kColXp, 0, "f2z  Xp");
  Go(kColXp, 1);
  EnterText("1,5");  // Enter moves on: the cell is left
  EXPECT_EQ(table.Cell(kColXp, 1), "1.50");
  Go(kColYp, 1);
  EnterText("2,5");
  EXPECT_EQ(table.Cell(kColYp, 1), "2,5") << "no z in the code";
  // A cell set from code and only passed through is not rewritten.
  table.SetCell(kColXp, 1, "7,25");
  Go(kColXp, 1);
  Go(kColYp, 1);
  EXPECT_EQ(table.Cell(kColXp, 1), "7,25") << "only an edited cell";
}

TEST_F(ZmGridWidgetTest, CopiesAndPastesABlockAsTabSeparatedText) {
  Fill(2);
  table.SetCell(kColXp, 1, "1.5");
  table.SetCell(kColYp, 1, "2,5");
  table.SetCell(kColXp, 2, "3");
  // The block spans rows 1–2 and columns Xp..Yp. Row 2's empty Yp still gets its tab, hence
  // "3\t\n".
  grid->selectionModel()->select(
      QItemSelection(grid->model()->index(0, kColXp), grid->model()->index(1, kColYp)),
      QItemSelectionModel::ClearAndSelect);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "1.5\t2,5\n3\t\n");

  // Into the target columns of row 2: one row more than there is, and a field
  // beyond the last column.
  Go(kColXw, 2);
  // The first line fills Xw and Yw of row 2, and "\r\n" counts as a line end. The second line goes
  // to a new row 3 from Xw on, where only five columns remain, so "80" is dropped.
  QApplication::clipboard()->setText("10\t20\r\n30\t40\t50\t60\t70\t80\n");
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(RowText(table, 2), "P2|3|||10|20|||");
  EXPECT_EQ(RowText(table, 3), "||||30|40|50|60|70");
  EXPECT_EQ(table.RowCount(), 4);

  table.RowCountChanging = false;
  // The field "9" falls on column 0 and is skipped, so "A" lands in kColNumberP. The line "B"
  // would need a row 4, which is not added.
  Go(0, 3);  // a block starting at the row numbers: their field is skipped
  QApplication::clipboard()->setText("9\tA\nB\n");
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(table.Cell(kColNumberP, 3), "A");
  EXPECT_EQ(table.RowCount(), 4) << "no row added without RowCountChanging";
}

// ---------------------------------------------------------------- on the window

class ZmGridWindowTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Start(CopyOfShippedCatalogue());
    // The window takes ownership of the chooser; the raw pointer is kept so tests can set the
    // paths its dialogs return.
    auto owned = std::make_unique<ScriptedFileChooser>();
    chooser = owned.get();
    program->Window().SetFileChooser(std::move(owned));
    auto* points = Find<QWidget>("RadioButtonTtPoints");
    // The click is made at 5 px from the left, mid-height, where the radio button's indicator is
    // drawn.
    QTest::mouseClick(points, Qt::LeftButton, {}, QPoint(5, points->height() / 2));
    folder = MakeScratchFolder("grid");
  }
  void FromTableMenu(const char* item) {
    Click("BtnMoreOptions");
    Trigger(item);
    // The popup is hidden so it does not stay open for the next menu call.
    if (QWidget* menu = Find<QWidget>("PopupMenuCalGrd")) menu->hide();
  }
  void Import(const std::string& name, const std::string& bytes) {
    // The import menu item's open dialog returns this path, so the bytes written here are what
    // gets imported.
    chooser->open = QString::fromStdString(WriteFile(folder / name, bytes).string());
    FromTableMenu("MenuItemImportCsv");
  }
  ZmGridModel& Table() { return program->Link().Table(); }
  TZmGrid* View() { return Find<TZmGrid>("CalGrd"); }

  ScriptedFileChooser* chooser = nullptr;
  std::filesystem::path folder;
};

TEST_F(ZmGridWindowTest, ImportsTheFileLayoutsSurveyorsUse) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> rows;  // columns 1..9 of each data row
  };
  // These cases show the parsing rules. The first line is a header. Both ";" and "," split fields
  // outside quotes, and a quoted field keeps its comma. Tabs and CRLF work too. An empty file
  // leaves one empty data row.
  const Case cases[] = {
      {"empty field", "h\na;;b\n", {"a||b||||||"}},
      {"tab separated", "h\tk\r\n1\t2,5\t\t4\r\n", {"1|2,5||4|||||"}},
      {"quoted commas", "h\n\"1,5\",2;\"a\"\n", {"1,5|2|a||||||"}},
      {"empty file", "", {"||||||||"}},
  };
  for (const Case& c : cases) {
    // Row 1 is overwritten in each pass, so the expected rows prove the import replaces the old
    // table instead of adding to it.
    Table().SetCell(kColNumberP, 1, "old");
    Import("in.csv", c.file);
    ASSERT_EQ(Table().RowCount(), static_cast<int>(c.rows.size()) + 1) << c.name;
    EXPECT_EQ(View()->model()->rowCount(), Table().RowCount() - 1) << c.name;
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(RowText(Table(), static_cast<int>(i) + 1), c.rows[i]) << c.name;
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ZmGridWindowTest, AnExportedTableComesBackTheSameAndGarbageLeavesItWhole) {
  Table().SetRowCount(4);
  // "a;b" holds the separator and the Xp value a decimal comma, so both must survive export and
  // import. Row 2 stays empty between filled rows.
  Table().SetCell(kColNumberP, 1, "a;b");
  Table().SetCell(kColXp, 1, "5512345,125");
  Table().SetCell(kColXw, 3, "-0.5");  // an empty row 2 between
  Table().MarkRow(1);
  const ZmGridModel before = Table();
  chooser->save = QString::fromStdString((folder / "out.csv").string());
  FromTableMenu("MenuItemExportCsv");
  Table().ClearAll();
  chooser->open = chooser->save;
  FromTableMenu("MenuItemImportCsv");
  ASSERT_EQ(Table().RowCount(), before.RowCount());
  for (int row = 0; row < before.RowCount(); ++row)
    EXPECT_EQ(RowText(Table(), row), RowText(before, row)) << row;
  EXPECT_EQ(Table().MarkedCount(), 0) << "marks are not in the file";

  std::string garbage;
  std::mt19937 random(7);
  // The fixed seed makes the same 20000 bytes every run. The table must keep its caption row and
  // at least one data row, and repainting must raise no message.
  for (int i = 0; i < 20000; ++i) garbage += static_cast<char>(random() % 256);
  Import("garbage.csv", garbage);
  EXPECT_GE(Table().RowCount(), 2);
  EXPECT_EQ(View()->model()->rowCount(), Table().RowCount() - 1);
  EXPECT_EQ(Table().GetDisplayText(kColXp, 0), "Xp");
  View()->viewport()->repaint();
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ZmGridWindowTest, DeleteMarkedWithEveryRowMarkedLeavesOneEmptyRow) {
  Table().SetRowCount(5);
  for (int row = 1; row <= 4; ++row) Table().SetCell(kColNumberP, row, "P" + std::to_string(row));
  // Deleting marked rows 2 and 4 from P1..P4 leaves P1 and P3, so RowCount drops from 5 to 3.
  Table().MarkRow(2);
  Table().MarkRow(4);
  FromTableMenu("MenuItemDeleteMarked");
  EXPECT_EQ(Table().RowCount(), 3);
  EXPECT_EQ(Table().Cell(kColNumberP, 1), "P1");
  EXPECT_EQ(Table().Cell(kColNumberP, 2), "P3");
  EXPECT_TRUE(View()->isVisible()) << "shown again";

  FromTableMenu("MenuItemMarkAll");
  // With every row marked, deletion still leaves one empty, unmarked data row (RowCount 2).
  FromTableMenu("MenuItemDeleteMarked");
  EXPECT_EQ(Table().RowCount(), 2);
  EXPECT_TRUE(Table().IsRowEmpty(1));
  EXPECT_EQ(Table().MarkedCount(), 0);
  EXPECT_EQ(View()->model()->rowCount(), 1);
}

TEST_F(ZmGridWindowTest, AddPointPairFillsTheFirstFreeRow) {
  Table().SetCell(kColNumberP, 1, "1");
  // Row 1 is taken, so the pair goes to row 2. Xp, Yp, Xw and Yw are formatted to three decimals,
  // and -0.0004 shows as "0.000". The number columns stay empty.
  View()->AddPointPair(5512345.12345, 4567890.5, 512345.1, -0.0004);
  EXPECT_EQ(RowText(Table(), 2), "|5512345.123|4567890.500||512345.100|0.000|||");
  EXPECT_EQ(Table().Row(), 2);
  EXPECT_EQ(View()->currentIndex().row(), 1);
}

// Twelve control points over 2 km with a few centimetres of noise, and the
// point "7" off by half a metre.
std::string SurveyPairs() {
  // Each point is rotated by 0.0021 rad, scaled by 0.99991, shifted by (5000, -3000) and given up
  // to 3 cm of noise. Point i sits in table row i+1, so point "7" is row 8 and Points()[7]. The
  // empty residual fields are left for the fit.
  std::string csv = "Numer p.;Xp;Yp;Numer w.;Xw;Yw;odch. X;odch. Y;odch. XY\n";
  std::mt19937 random(5);
  std::uniform_real_distribution<double> noise(-0.03, 0.03);
  for (int i = 0; i < 12; ++i) {
    const double xp = 5550000 + 180.0 * i + (i % 3) * 310.0;
    const double yp = 7450000 + 95.0 * ((i * 7) % 12) + (i % 4) * 150.0;
    const double angle = 0.0021;
    double xw = 5000 + 0.99991 * (std::cos(angle) * xp - std::sin(angle) * yp) + noise(random);
    double yw = -3000 + 0.99991 * (std::sin(angle) * xp + std::cos(angle) * yp) + noise(random);
    if (i == 7) xw += 0.5;
    const std::string n = std::to_string(i);
    csv += n + ";" + FormatFixed(3, xp) + ";" + FormatFixed(3, yp) + ";" + n + ";" +
           FormatFixed(3, xw) + ";" + FormatFixed(3, yw) + ";;;\n";
  }
  return csv;
}

// Both "\r\n" and a lone "\r" become "\n", so "a\r\nb\rc" gives "a\nb\nc". This lets the message
// box text be compared with the CLI's stdout.
std::string UnixLines(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

TEST_F(ZmGridWindowTest, TheFitFromTheWindowEqualsTheCommandLineFit) {
  const std::string csv = SurveyPairs();
  const auto file = WriteFile(folder / "pairs.csv", csv);
  struct Case {
    int methodIndex;
    const char* method;
    bool hausbrandt;
  };
  const Case cases[] = {{0, "helmert", false}, {1, "affine", true},  {2, "bisquared", false},
                        {3, "bicubic", false}, {4, "bilinear", true}};
  for (const Case& c : cases) {
    // Re-importing in each pass clears the residuals the previous method wrote into the table.
    Import("pairs.csv", csv);
    Choose("ComboBoxTransMet", Find<QComboBox>("ComboBoxTransMet")->itemText(c.methodIndex).toStdString());
    auto* hausbrandt = Find<QCheckBox>("CheckBoxHausbrandt");
    if (hausbrandt->isChecked() != c.hausbrandt) QTest::mouseClick(hausbrandt, Qt::LeftButton, {}, QPoint(5, hausbrandt->height() / 2));
    ASSERT_EQ(hausbrandt->isChecked(), c.hausbrandt);
    // Clearing first means exactly one new message box, the fit summary, is expected.
    boxes.clear();
    Click("BtnComputeParameters");
    ASSERT_EQ(boxes.size(), 1u) << c.method;

    QProcess cli;
    QStringList args{"fit", "--control-points", QString::fromStdString(file.string()), "--method", c.method};
    if (c.hausbrandt) args << "--hausbrandt";
    cli.start(VELMORA_CLI_EXECUTABLE, args);
    ASSERT_TRUE(cli.waitForFinished(60000)) << c.method;
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const std::string printed = cli.readAllStandardOutput().toStdString();

    std::string summary = UnixLines(boxes[0].text);
    if (summary.back() != '\n') summary += '\n';
    // The CLI prints the summary, a blank line and then the table with residuals. The summary gets
    // a final newline if it lacks one, so the two can match.
    EXPECT_EQ(printed, summary + "\n" + Table().ExportCsvText(true, false)) << c.method;
    EXPECT_NE(Table().Cell(kColResidualXY, 8), "") << c.method << ": residuals in the table";
  }
}

TEST_F(ZmGridWindowTest, TheResidualPlotShowsTheFittedPointsAndIsSavedAsPng) {
  Import("pairs.csv", SurveyPairs());
  Click("BtnComputeParameters");
  auto* frame = program->Window().findChild<TResidualPlotFrm*>("ResidualPlotFrm");
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  TResidualPlot* plot = frame->Plot();
  frame->resize(500, 420);
  QApplication::processEvents();

  // The points and residuals drawn are the table's rows.
  ASSERT_EQ(plot->Points().size(), 12u);
  for (int row = 1; row <= 12; ++row) {
    const PlottedResidual& p = plot->Points()[static_cast<size_t>(row - 1)];
    EXPECT_EQ(FormatFixed(3, p.x), FormatFixed(3, static_cast<double>(ParseNumber(Table().Cell(kColXp, row)))));
    EXPECT_EQ(FormatFixed(3, p.vx), Table().Cell(kColResidualX, row)) << row;
    EXPECT_EQ(FormatFixed(3, p.vy), Table().Cell(kColResidualY, row)) << row;
  }
  // The point off by half a metre has the longest vector; the bar stands for
  // a round length below it, and the stated enlargement matches the drawing.
  const ResidualPlotScale scale = plot->Scale();
  EXPECT_NEAR(scale.maxResidual, std::hypot(plot->Points()[7].vx, plot->Points()[7].vy), 1e-12);
  EXPECT_GT(scale.maxResidual, 0.3);
  EXPECT_EQ(scale.barMetres, RoundLengthBelow(scale.maxResidual));
  // Residual vectors are scaled so that the longest spans at most a quarter of the plot's smaller
  // side. The enlargement is the ratio of the residual scale to the map scale.
  EXPECT_LE(scale.maxResidual * scale.residualPixelsPerMetre, std::min(plot->width(), plot->height()) / 4.0);
  EXPECT_NEAR(scale.enlargement * scale.pixelsPerMetre, scale.residualPixelsPerMetre, 1e-9);
  EXPECT_NE(plot->ScaleText().toStdString().find("powiększone"), std::string::npos);

  chooser->save = QString::fromStdString((folder / "plot.png").string());
  QTest::mouseClick(frame->findChild<QPushButton*>("BtnSavePlot"), Qt::LeftButton);
  const QImage saved(chooser->save);
  EXPECT_EQ(saved.size(), plot->size());
  // A successful save adds no message box to the summary.
  EXPECT_TRUE(boxes.size() == 1u) << "only the summary";

  // The folder "missing" is never created, so saving fails, and the one new message names the
  // file.
  chooser->save = QString::fromStdString((folder / "missing" / "plot.png").string());
  frame->SavePicture();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].text.find("plot.png"), std::string::npos) << boxes[1].text;
}

TEST(ResidualPlotScale, RoundLengthsAndDegenerateLayouts) {
  // Lengths are rounded down to 1, 2 or 5 times a power of ten: 0.07 gives 0.05 and 19.9 gives 10.
  const std::pair<double, double> lengths[] = {
      {0.0123, 0.01}, {0.03, 0.02}, {0.07, 0.05}, {1, 1}, {0.5, 0.5}, {19.9, 10}};
  for (const auto& [value, round] : lengths) EXPECT_DOUBLE_EQ(RoundLengthBelow(value), round) << value;

  // Exact fit: no vectors and no bar; one point: no map scale but a residual bar.
  const ResidualPlotScale exact = ComputeResidualPlotScale({{0, 0, 0, 0}, {10, 10, 0, 0}}, 300, 200);
  EXPECT_EQ(exact.barMetres, 0);
  EXPECT_GT(exact.pixelsPerMetre, 0);
  const ResidualPlotScale single = ComputeResidualPlotScale({{5, 5, 0.01, 0}}, 300, 200);
  EXPECT_EQ(single.pixelsPerMetre, 0);
  EXPECT_DOUBLE_EQ(single.barMetres, 0.01);
  EXPECT_EQ(single.enlargement, 0);
}

}  // namespace
}  // namespace velmora::test
