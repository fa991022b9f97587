// The point-database commands on the real window: attaching the sample survey
// through the shipped library, the number lookup in the control-point table,
// the enabling of the controls and "Wyświetl bazę współrzędnych".
#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTcpServer>
#include <filesystem>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "ScriptedDrawingPicker.h"
#include "ScriptedFileChooser.h"
#include "app/TZmGrid.h"
#include "app/FileChooser.h"
#include "app/PointDatabaseCommands.h"
#include "app/TDalveroFrm.h"
#include "app/TPointListWindow.h"
#include "common/Settings.h"
#include "update/UpdateCheck.h"
#include "controlpoints/ZmGridModel.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

// Records one call of the process starter: the program path, its argument list and the working
// folder.
struct StartedProgram {
  std::string program;
  std::vector<std::string> arguments;
  std::string folder;
};

// Installs a scripted file chooser, a library locator that returns the library field, and a
// process starter that only records its calls and reports success. It then selects control-point
// mode so the table is on screen.
class PointDatabaseTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Start(CopyOfShippedCatalogue());
    auto owned = std::make_unique<ScriptedFileChooser>();
    chooser = owned.get();
    program->Window().SetFileChooser(std::move(owned));
    // The lambda reads library when the locator is called, not during SetUp, so a test can clear
    // or redirect the field before attaching.
    Db().SetLibraryLocator([this] { return library; });
    Db().SetProcessStarter([this](const std::string& p, const std::vector<std::string>& a,
                                  const std::string& f) {
      // Nothing is launched; each call is only appended to started.
      started.push_back({p, a, f});
      return true;
    });
    auto* points = Find<QWidget>("RadioButtonTtPoints");
    QTest::mouseClick(points, Qt::LeftButton, {}, QPoint(5, points->height() / 2));
  }
  PointDatabaseCommands& Db() { return program->Window().PointDatabase(); }
  void FromTableMenu(const char* item) {
    Click("BtnMoreOptions");
    Trigger(item);
    if (QWidget* menu = Find<QWidget>("PopupMenuCalGrd")) menu->hide();
  }
  void AttachSampleSurvey() {
    chooser->open = VELMORA_SAMPLE_SURVEY;
    FromTableMenu("MenuItemAttachDb");
  }
  // Types `text` into the table cell (col, row of the data) as the user does:
  // the cell's editor, then Tab to the next cell.
  void TypeIntoCell(int col, int row, const QString& text) {
    auto* view = Find<TZmGrid>("CalGrd");
    ASSERT_NE(view, nullptr);
    const QModelIndex cell = view->model()->index(row - 1, col);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    // If indexWidget returns nothing, the editor is looked up among the viewport's children
    // instead.
    if (editor == nullptr) editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // Tab commits the typed text and moves to the next cell, which is when the number lookup is
    // expected to run.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_NE(view->currentIndex(), cell) << "the cell was left";
  }
  bool ShowDbEnabled() { return Find<QAction>("MenuItemShowDb")->isEnabled(); }
  bool PickDbEnabled() { return Find<QAbstractButton>("BtnPickDbPoint")->isEnabled(); }

  ScriptedFileChooser* chooser = nullptr;
  std::string library = VELMORA_SHIPPED_POINT_LIBRARY;
  std::vector<StartedProgram> started;
};

// Both database controls start disabled. Attaching the sample survey must raise no message, offer
// a filter that includes txt, pkt and xyz files, load more than two points including 5001, and
// enable both controls. A second attach with an empty path keeps the current link and leaves the
// controls enabled.
TEST_F(PointDatabaseTest, AttachingTheSampleSurveyEnablesTheControlsForGood) {
  EXPECT_FALSE(ShowDbEnabled());
  EXPECT_FALSE(PickDbEnabled());
  AttachSampleSurvey();
  EXPECT_TRUE(boxes.empty()) << boxes[0].text;
  EXPECT_TRUE(chooser->filterShown.contains("(*.txt *.pkt *.xyz)")) << chooser->filterShown.toStdString();
  ASSERT_NE(Db().Link(), nullptr);
  EXPECT_GT(Db().Link()->Points().size(), 2u);
  ASSERT_NE(Db().Link()->FindPoint("5001"), nullptr);
  EXPECT_TRUE(ShowDbEnabled());
  EXPECT_TRUE(PickDbEnabled());

  // Cancelling a second attach keeps the database and the enabled controls.
  chooser->open.clear();
  FromTableMenu("MenuItemAttachDb");
  ASSERT_NE(Db().Link(), nullptr);
  EXPECT_NE(Db().Link()->FindPoint("5001"), nullptr);
  EXPECT_TRUE(ShowDbEnabled());
}

// With an empty library path the attach stops before the open dialog: one message, no filter
// shown, no link, and the show item stays disabled.
TEST_F(PointDatabaseTest, WithoutTheLibraryNothingIsAttached) {
  library.clear();
  AttachSampleSurvey();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Nie znalazłem programu Vistrel"), std::string::npos)
      << boxes[0].text;
  EXPECT_TRUE(chooser->filterShown.isEmpty()) << "no open dialog";
  EXPECT_EQ(Db().Link(), nullptr);
  EXPECT_FALSE(ShowDbEnabled());
}

// Typing a number into column 1 or column 4 fills the two coordinate columns next to it from the
// database. Nothing changes before any attach, for an unknown number, or when the number is typed
// into a coordinate column.
TEST_F(PointDatabaseTest, TypedNumbersInBothNumberColumnsBringTheirCoordinates) {
  ZmGridModel& table = program->Link().Table();
  while (table.RowCount() < 3) table.AppendRow();
  // Before any attach a known number changes nothing.
  TypeIntoCell(1, 2, "5001");
  EXPECT_EQ(table.Cell(2, 2), "");

  AttachSampleSurvey();
  TypeIntoCell(1, 1, "5001");
  EXPECT_EQ(table.Cell(2, 1), "5548904.954");
  EXPECT_EQ(table.Cell(3, 1), "7431123.924");
  TypeIntoCell(4, 1, "5000");
  EXPECT_EQ(table.Cell(5, 1), "5548892.321");
  EXPECT_EQ(table.Cell(6, 1), "7431141.145");

  // An unknown number, and a known one typed into a coordinate column, change nothing.
  table.SetCell(2, 2, "1.5");
  TypeIntoCell(1, 2, "no-such-point");
  EXPECT_EQ(table.Cell(2, 2), "1.5");
  EXPECT_EQ(table.Cell(3, 2), "");
  TypeIntoCell(2, 2, "5001");
  EXPECT_EQ(table.Cell(3, 2), "");
}

// The current column chooses the block: column 6 fills the secondary block (columns 4-6), and
// column 2 fills the primary block (columns 1-3). A scripted click near a point brings in that
// point's number and exact coordinates, and the prompt names the chosen system. The final click
// runs with no further point pushed.
TEST_F(PointDatabaseTest, APickInTheDrawingBringsTheNearestDatabasePointIntoTheBlock) {
  ZmGridModel& table = program->Link().Table();
  while (table.RowCount() < 3) table.AppendRow();
  AttachSampleSurvey();
  drawing->platform = true;
  auto* view = Find<TZmGrid>("CalGrd");
  struct Case {
    int col;            // the current column decides the block
    double x, y;        // the click (X northing, Y easting)
    const char* cells;  // columns 1..6 of row 2 afterwards
    const char* prompt;
  };
  const Case cases[] = {
      {6, 5548904.0, 7431124.5, "|||5001|5548904.954|7431123.924",
       "Kliknij punkt w układzie wtórnym:"},
      {2, 5548893.0, 7431140.0, "5000|5548892.321|7431141.145|5001|5548904.954|7431123.924",
       "Kliknij punkt w układzie pierwotnym:"},
  };
  for (const Case& c : cases) {
    // Grid row 1 is table row 2, the row whose cells are checked below.
    view->setCurrentIndex(view->model()->index(1, c.col));
    drawing->points.push_back({1, c.x, c.y, 0});
    Click("BtnPickDbPoint");
    EXPECT_EQ(drawing->calls.back().prompt, QString::fromUtf8(c.prompt));
    std::string cells;
    for (int col = 1; col <= 6; ++col) cells += (col > 1 ? "|" : "") + table.Cell(col, 2);
    EXPECT_EQ(cells, c.cells) << c.col;
  }
  // A cancelled pick changes nothing.
  Click("BtnPickDbPoint");
  EXPECT_EQ(table.Cell(1, 2), "5000");
  EXPECT_TRUE(boxes.empty());
}

// When an executable named Vistrel sits beside the library, showing the database starts it with
// only the survey path as argument and the library's folder as working directory. No point list
// window is created in that case.
TEST_F(PointDatabaseTest, ShowStartsTheDatabaseProgramWithTheFileNameAlone) {
  // A copy of the library with a database program beside it.
  const auto folder = MakeScratchFolder("vistrel");
  std::filesystem::copy_file(VELMORA_SHIPPED_POINT_LIBRARY, folder / "libvistrelpnt.so");
  const auto vistrel = WriteFile(folder / "Vistrel", "#!/bin/sh\n");
  // Adds the owner execute bit, keeping the other permission bits.
  std::filesystem::permissions(vistrel, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  library = (folder / "libvistrelpnt.so").string();
  AttachSampleSurvey();
  FromTableMenu("MenuItemShowDb");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, vistrel.string());
  EXPECT_EQ(started[0].arguments, std::vector<std::string>{VELMORA_SAMPLE_SURVEY});
  EXPECT_EQ(started[0].folder, folder.string());
  EXPECT_EQ(Db().PointListWindow(), nullptr);
}

// Without the program a point list opens instead, with every point in file order and no editing.
// Column 0 is then sorted ascending and column 1 descending. Search keeps only rows whose column 4
// reads OSN even for a lower-case query, and an empty search brings back every row.
TEST_F(PointDatabaseTest, WithoutTheDatabaseProgramThePointsAreListedSortedAndSearched) {
  AttachSampleSurvey();
  FromTableMenu("MenuItemShowDb");
  EXPECT_TRUE(started.empty());
  TPointListWindow* list = Db().PointListWindow();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  QAbstractItemModel* rows = list->Table()->model();
  EXPECT_EQ(static_cast<std::size_t>(rows->rowCount()), Db().Link()->Points().size());
  EXPECT_EQ(rows->index(0, 0).data().toString(), "5000") << "file order first";
  EXPECT_EQ(list->Table()->editTriggers(), QAbstractItemView::NoEditTriggers);

  // Point numbers sort as read: 1, 2, ... 9, 10.
  list->Table()->sortByColumn(0, Qt::AscendingOrder);
  for (int r = 0; r < 10; ++r) EXPECT_EQ(rows->index(r, 0).data().toString(), QString::number(r + 1));
  list->Table()->sortByColumn(1, Qt::DescendingOrder);
  // The descending check compares the numbers stored under Qt::UserRole, not the displayed text.
  double previous = rows->index(0, 1).data(Qt::UserRole).toDouble();
  for (int r = 1; r < rows->rowCount(); ++r) {
    const double x = rows->index(r, 1).data(Qt::UserRole).toDouble();
    EXPECT_LE(x, previous) << r;
    previous = x;
  }

  std::size_t withCode = 0;
  // The expected match count is taken from the loaded points, so it follows the survey file's
  // content.
  for (const DatabasePoint& p : Db().Link()->Points()) withCode += p.Code == "OSN" ? 1 : 0;
  list->Search("osn");
  ASSERT_EQ(static_cast<std::size_t>(rows->rowCount()), withCode);
  for (int r = 0; r < rows->rowCount(); ++r)
    EXPECT_EQ(rows->index(r, 4).data().toString(), "OSN");
  list->Search({});
  EXPECT_EQ(static_cast<std::size_t>(rows->rowCount()), Db().Link()->Points().size());
}

// "Sprawdź aktualizacje..." runs the update check: here against a server that
// refuses the connection.
class UpdateCommandTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Start(CopyOfShippedCatalogue());
  }
};

// Listens on a free localhost port and closes it again, so connections to that port are refused.
// The update server setting is pointed at that address, and the command must report a connection
// failure in exactly one box.
TEST_F(UpdateCommandTest, AnUnreachableServerIsReported) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  ASSERT_TRUE(WriteSettingString(kUpdateSettingsSection, kUpdateServerKey,
                                 "http://127.0.0.1:" + std::to_string(port) + "/")
                  .ok);
  Trigger("MenuItemCheckUpdates");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Nie mogę połączyć się z serwerem"), std::string::npos)
      << boxes[0].text;
}

// Converts a filter of alternating description|pattern pairs into Qt's ";;"-separated form,
// turning ";" between patterns into spaces and "*.*" into "*". A trailing description without a
// pattern is dropped, and an empty filter stays empty.
TEST(LibraryFilter, BecomesTheOpenDialogsFilter) {
  EXPECT_EQ(QtFilterFromLibraryFilter("Wykazy (*.txt;*.pkt)|*.txt;*.pkt|Wszystkie pliki (*.*)|*.*"),
            "Wykazy (*.txt *.pkt);;Wszystkie pliki (*)");
  EXPECT_EQ(QtFilterFromLibraryFilter("CSV|*.csv|broken"), "CSV (*.csv)");
  EXPECT_EQ(QtFilterFromLibraryFilter(""), "");
}

}  // namespace
}  // namespace velmora::test
