// The main window driven through its widgets: system lists, "Korekty
// globalne", the calculator and its stale flag, the swap, drops, page
// heights, stay-on-top and bad input.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUrl>
#include <unistd.h>

#include <stdexcept>

#include "GuiFixture.h"
#include "ScriptedFileChooser.h"
#include "app/FileChooser.h"
#include "app/TDalveroFrm.h"
#include "app/TValEdit.h"
#include "app/WindowCommands.h"
#include "common/Settings.h"
#include "controlpoints/ZmGridModel.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

// Each test starts the program on a copy of the shipped catalogue, so both system lists are
// already filled when the test body runs. The helpers drive the calculator through its own edit
// fields and simulate dropping files on the main window.
class MainWindowTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Start(CopyOfShippedCatalogue());
  }

  // Types both source coordinates into the calculator fields exactly as given, so the text can use
  // a comma or a dot, and presses Calculate. Result then reads back the target field's text as
  // displayed, with its decimal places and separator.
  void CalculatePoint(const std::string& x, const std::string& y) {
    Type("ValEditXp", x);
    Type("ValEditYp", y);
    Click("BtnCalculate");
  }
  std::string Result(const char* name) { return Find<QLineEdit>(name)->text().toStdString(); }

  // Builds one QMimeData holding a file URL for each path, then sends a drag-enter event and a
  // drop event at the window centre. QApplication::sendEvent delivers both at once, so the lists
  // can be checked right after the call returns. The events do not take ownership of the mime
  // data, so it is deleted here after both have been handled.
  void Drop(const QStringList& paths) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    mime->setUrls(urls);
    TDalveroFrm& window = program->Window();
    const QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // Delivered even when the window refused the drag: it must still add nothing.
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    delete mime;
  }
};

// The two combo boxes must list the same catalogue entries in the same order, with WGS 84 among
// them. The title must show the product name and version, and startup must raise no message box.
TEST_F(MainWindowTest, FirstShowingFillsBothListsFromTheCatalogueWithoutASelectionKept) {
  auto* proj1 = Find<QComboBox>("ComboBoxProj1");
  auto* proj2 = Find<QComboBox>("ComboBoxProj2");
  // This is an ASSERT because the item-by-item comparison below proves little if the lists still
  // held only their design-time content.
  ASSERT_GT(proj1->count(), 11);  // more than the design-time entries
  EXPECT_GE(proj1->findText("WGS 84"), 0);
  ASSERT_EQ(proj1->count(), proj2->count());
  for (int i = 0; i < proj1->count(); ++i) EXPECT_EQ(proj1->itemText(i), proj2->itemText(i));
  EXPECT_EQ(program->Window().windowTitle().toStdString(), "Velmora v1.3.8");
  EXPECT_TRUE(boxes.empty());
}

// Whether the global-corrections box is enabled depends on the target system: it is enabled for
// 1965/2 and disabled for 1992. Switching the target away unchecks the box and clears the stored
// setting as well, not only the enabled state.
TEST_F(MainWindowTest, GlobalCorrectionsAreEnabledExactlyForABuiltIn1965End) {
  auto* globCor = Find<QCheckBox>("CheckBoxGlobCor");
  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "1992");
  EXPECT_FALSE(globCor->isEnabled());
  Choose("ComboBoxProj2", "1965/2");
  EXPECT_TRUE(globCor->isEnabled());
  // A real mouse click near the box's left edge, so the toggle goes through the widget's own click
  // handling instead of a direct setChecked.
  QTest::mouseClick(globCor, Qt::LeftButton, {}, QPoint(5, globCor->height() / 2));
  EXPECT_TRUE(globCor->isChecked());
  EXPECT_TRUE(program->Window().CurrentSettings().globalCorrections);
  Choose("ComboBoxProj2", "1992");
  EXPECT_FALSE(globCor->isEnabled());
  EXPECT_FALSE(globCor->isChecked());
  EXPECT_FALSE(program->Window().CurrentSettings().globalCorrections);
}

// PreparationCount counts how often the link prepares the transformation. The first calculation
// after the calculator page is shown prepares once, and a second calculation with the same systems
// reuses that preparation. Leaving the page and showing it again makes the next calculation
// prepare anew, giving before + 2.
TEST_F(MainWindowTest, FirstCalculationAfterAPageChangePreparesAndLaterOnesReuseIt) {
  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "1992");
  ShowPage(kPageCalculator);
  const int before = program->Link().PreparationCount();
  // The comma is accepted as a decimal separator: this input gives the same output as the dot form
  // used in the third calculation below.
  CalculatePoint("5762899,772", "7500000");
  EXPECT_EQ(program->Link().PreparationCount(), before + 1);
  EXPECT_EQ(Result("EditXw"), "461197.242");
  EXPECT_EQ(Result("EditYw"), "637253.161");
  CalculatePoint("5762900", "7500000");
  EXPECT_EQ(program->Link().PreparationCount(), before + 1);
  ShowPage(kPageSetup);
  ShowPage(kPageCalculator);
  CalculatePoint("5762899.772", "7500000");
  EXPECT_EQ(program->Link().PreparationCount(), before + 2);
  EXPECT_EQ(Result("EditXw"), "461197.242");
}

// A geographic target such as WGS 84 is shown with eight decimals, whereas the projected target in
// the other tests shows three.
TEST_F(MainWindowTest, AGeographicTargetIsShownWithEightDecimals) {
  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "WGS 84");
  ShowPage(kPageCalculator);
  CalculatePoint("5762899.772", "7500000");
  EXPECT_EQ(Result("EditXw"), "52.00000000");
  EXPECT_EQ(Result("EditYw"), "21.00000000");
}

// After the swap, source and target trade places. Feeding the earlier output back in must return
// the original input, with the Y value padded to three decimals.
TEST_F(MainWindowTest, SwappingDuringTheCalculatorPreparesTheOtherDirection) {
  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "1992");
  ShowPage(kPageCalculator);
  CalculatePoint("5762899.772", "7500000");
  Trigger("MenuItemSwapSystems");
  CalculatePoint("461197.242", "637253.161");
  EXPECT_EQ(Result("EditXw"), "5762899.772");
  EXPECT_EQ(Result("EditYw"), "7500000.000");
}

// A swap exchanges the two combo selections. In the table it exchanges columns 1-3 with columns
// 4-6, so column 2 ends up in column 5 and column 6 in column 3, while columns 7-9 stay where they
// are. A second swap must restore every cell exactly, malformed ones included.
TEST_F(MainWindowTest, SwappingTwiceRestoresTheListsAndTheTableExactly) {
  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "1992");
  ZmGridModel& table = program->Link().Table();
  table.SetRowCount(3);
  // Each inner vector is indexed by column number; index 0 is never written because the loops
  // start at column 1. The second row mixes a comma decimal, empty cells and a non-number, so the
  // swap is shown to move text without parsing it.
  const std::vector<std::vector<std::string>> rows = {
      {"", "A1", "5762899.772", "7500000", "B1", "461197.242", "637253.161", "0.01", "0.02", "0.03"},
      {"", "A2", "1,5", "", "", "x", "7", "", "", ""}};
  for (int r = 0; r < 2; ++r)
    for (int c = 1; c < 10; ++c) table.SetCell(c, r + 1, rows[r][c]);
  Trigger("MenuItemSwapSystems");
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText(), "1992");
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj2")->currentText(), "2000/7");
  EXPECT_EQ(table.Cell(1, 1), "B1");
  EXPECT_EQ(table.Cell(5, 1), "5762899.772");
  EXPECT_EQ(table.Cell(7, 1), "0.01");  // residuals stay
  EXPECT_EQ(table.Cell(3, 2), "7");
  Trigger("MenuItemSwapSystems");
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText(), "2000/7");
  for (int r = 0; r < 2; ++r)
    for (int c = 1; c < 10; ++c) EXPECT_EQ(table.Cell(c, r + 1), rows[r][c]) << r << "," << c;
}

// Writes a catalogue with two systems, selects both, then rewrites the file without 1992 and
// refreshes. The source list drops its selection (index -1) but SourceName still reports 1992. The
// target keeps WGS 84 because that entry is still listed.
TEST_F(MainWindowTest, ASystemRemovedFromTheCatalogueLeavesItsListWithoutASelection) {
  const auto catalogue = MakeScratchFolder("small") / "proj.txt";
  const std::string line1992 =
      "1992\t114000\t136000\t805000\t885000\t2180\t\"+proj=tmerc +lat_0=0 +lon_0=19 "
      "+k=0.9993 +x_0=500000 +y_0=-5300000 +ellps=GRS80 +units=m +no_defs\"\n";
  const std::string lineWgs = "\"WGS 84\"\t48.9\t14.0\t55.0\t24.3\t4326\t\"+proj=longlat +datum=WGS84\"\n";
  WriteFile(catalogue, line1992 + lineWgs);
  // UseCatalogueFile only points the link at the file; RefreshPrjList reloads the combo boxes,
  // which is why each rewrite of the file is followed by a refresh.
  program->Link().UseCatalogueFile(catalogue.string());
  program->Window().RefreshPrjList();
  Choose("ComboBoxProj1", "1992");
  Choose("ComboBoxProj2", "WGS 84");
  WriteFile(catalogue, lineWgs);
  program->Window().RefreshPrjList();
  auto* proj1 = Find<QComboBox>("ComboBoxProj1");
  EXPECT_EQ(proj1->count(), 1);
  EXPECT_EQ(proj1->currentIndex(), -1);
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj2")->currentText(), "WGS 84");
  EXPECT_EQ(program->Window().SourceName(), "1992");  // kept until a new choice
}

// Lists the CAD page's checkboxes with their expected initial state. Each of them must also be
// enabled. The single-DGN radio button starts selected, and the global origin X field holds "0"
// but stays hidden while its checkbox is unchecked.
TEST_F(MainWindowTest, TheCadPageStartsWithItsOptionsAsShipped) {
  ShowPage(kPageCad);
  struct Case {
    const char* box;
    bool checked;
  } const cases[] = {
      {"CheckBoxNoRotateUnrotatedText", true}, {"CheckBoxNoRotateUnrotatedSymbol", true},
      {"CheckBoxNoScaleSymbol", true},         {"CheckBoxProcessXrefs", true},
      {"CheckBoxProcessImages", true},         {"CheckBoxMsSetGlobalOrigin", false},
  };
  for (const Case& c : cases) {
    auto* box = Find<QCheckBox>(c.box);
    EXPECT_EQ(box->isChecked(), c.checked) << c.box;
    EXPECT_TRUE(box->isEnabled()) << c.box;  // no CAD platform yet
  }
  EXPECT_TRUE(Find<QRadioButton>("RadioButtonSingleDGN")->isChecked());
  EXPECT_EQ(Find<QLineEdit>("ValEditMsGlobalOriginX")->text(), "0");
  EXPECT_FALSE(Find<QLineEdit>("ValEditMsGlobalOriginX")->isVisible());
}

// Drops the same four paths on each page in turn. On the setup and calculator pages the drop adds
// nothing. The CAD page list takes all four, storing the name, an empty status column and the full
// path. The files page takes only the .txt and .DXF entries, and its clear button is enabled only
// while that list has items.
TEST_F(MainWindowTest, DroppedFilesReachOnlyTheListsOfPagesOneAndTwo) {
  const QStringList paths = {"/data/a.txt", "/data/plan.DXF", "/data/plan.dwg", "/data/noext"};
  auto* dgn = Find<QTreeWidget>("ListViewDGN");
  auto* txt = Find<QTreeWidget>("ListViewTXT");
  // Both pages here must ignore the drop, so the two lists are checked only after the loop.
  for (int page : {kPageSetup, kPageCalculator}) {
    ShowPage(page);
    Drop(paths);
  }
  EXPECT_EQ(dgn->topLevelItemCount(), 0);
  EXPECT_EQ(txt->topLevelItemCount(), 0);

  ShowPage(kPageCad);
  Drop(paths);
  // This is an ASSERT so that topLevelItem(2) below exists. Items keep the drop order, which puts
  // plan.dwg third.
  ASSERT_EQ(dgn->topLevelItemCount(), 4);  // every path
  EXPECT_EQ(dgn->topLevelItem(2)->text(0), "plan.dwg");
  EXPECT_EQ(dgn->topLevelItem(2)->text(1), "");
  EXPECT_EQ(dgn->topLevelItem(2)->text(2), "/data/plan.dwg");

  ShowPage(kPageFiles);
  EXPECT_FALSE(Find<QWidget>("BtnClearFilesTXT")->isEnabled());
  Drop(paths);
  ASSERT_EQ(txt->topLevelItemCount(), 2);  // text and DXF files only
  EXPECT_EQ(txt->topLevelItem(1)->text(0), "plan.DXF");
  EXPECT_TRUE(Find<QWidget>("BtnClearFilesTXT")->isEnabled());
  Click("BtnClearFilesTXT");
  EXPECT_EQ(txt->topLevelItemCount(), 0);
  EXPECT_FALSE(Find<QWidget>("BtnClearFilesTXT")->isEnabled());
}

// Writes a CRLF text file with one valid line and one line that cannot be parsed, then transforms
// it in place. The valid line must be rewritten with three decimals, and the bad line and the CRLF
// endings must stay as they were. A second run over the already processed list is cancelled and
// must leave the file untouched.
TEST_F(MainWindowTest, StartTransformsTheListedFilesAndShowsTheirStatus) {
  const auto file = WriteFile(MakeScratchFolder("survey") / "survey.txt",
                              "1 5762899.772 7500000.000\r\n2 x y\r\n");
  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "1992");
  ShowPage(kPageFiles);
  Drop({QString::fromStdString(file.string())});
  // Yes answers the summary box. The closing message is the second entry recorded in boxes, and
  // the check below expects the summary to name the source system.
  answers = {QMessageBox::Yes};  // the summary: continue
  Click("BtnTransformTXTNow");
  EXPECT_EQ(ReadFile(file), "1 461197.242 637253.161\r\n2 x y\r\n");
  auto* txt = Find<QTreeWidget>("ListViewTXT");
  EXPECT_EQ(txt->topLevelItem(0)->text(1), "Gotowe");
  ASSERT_EQ(boxes.size(), 2u);  // the summary, then the closing message
  EXPECT_NE(boxes[0].text.find("2000/7"), std::string::npos) << boxes[0].text;

  answers = {QMessageBox::Cancel};  // "Lista zawiera przetransformowane pliki!"
  Click("BtnTransformTXTNow");
  EXPECT_EQ(ReadFile(file), "1 461197.242 637253.161\r\n2 x y\r\n");
}

// Writes 200000 lines so the run lasts long enough for a 1 ms timer to catch the progress window
// while Click is still inside the transformation. The timer presses that window's cancel button.
// The file must then be byte-identical to before, the status column empty, and the second box must
// report that the run was interrupted.
TEST_F(MainWindowTest, AFileRunCanBeCancelledAndLeavesTheFileAsItWas) {
  std::string content;
  for (int i = 0; i < 200000; ++i) content += std::to_string(i) + " 5762899.772 7500000.000\n";
  const auto file = WriteFile(MakeScratchFolder("big") / "big.txt", content);
  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "1992");
  ShowPage(kPageFiles);
  Drop({QString::fromStdString(file.string())});
  answers = {QMessageBox::Yes};
  // "Anuluj" of the progress window as soon as it shows.
  QTimer watcher;
  bool sawProgress = false;
  // This handler runs only while an event loop spins during the run started by Click. It looks the
  // dialog up by object name on every tick because the dialog exists only once the run has begun.
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* progress = program->Window().findChild<QDialog*>("ProgressFrm");
    if (progress && progress->isVisible()) {
      sawProgress = true;
      if (auto* button = progress->findChild<QPushButton*>("BtnCancel")) button->click();
    }
  });
  // A 1 ms interval polls often, so the cancel press lands early in the run.
  watcher.start(1);
  Click("BtnTransformTXTNow");
  watcher.stop();
  EXPECT_TRUE(sawProgress);
  EXPECT_TRUE(ReadFile(file) == content) << "the file was changed";
  EXPECT_EQ(Find<QTreeWidget>("ListViewTXT")->topLevelItem(0)->text(1), "");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].text.find("przerwana"), std::string::npos) << boxes[1].text;
}

// Each page keeps its own client height. The CAD page opens at the list-page default; a change to
// 400 is stored under PageSize/Page1Height once another page is shown, and returning to the CAD
// page brings 400 back.
TEST_F(MainWindowTest, EachPageKeepsItsOwnHeight) {
  TDalveroFrm& window = program->Window();
  ShowPage(kPageCad);
  EXPECT_EQ(window.ClientHeight(), kDefaultListPageHeight);
  window.SetClientHeight(400);
  ShowPage(kPageCalculator);
  EXPECT_EQ(window.ClientHeight(), kDefaultPageHeight);
  // Read after the page switch, since the value is written when the CAD page is left.
  EXPECT_EQ(ReadSettingInt("PageSize", "Page1Height", 0), 400);
  ShowPage(kPageCad);
  EXPECT_EQ(window.ClientHeight(), 400);
}

// Stay-on-top sets both the window flag and the stored setting. While a message box is open the
// flag is off, and it is back on once the box closes. A second trigger clears both. Save-copy
// turns on MakeBackupCopies and its setting in the same way.
TEST_F(MainWindowTest, StayOnTopIsStoredAndAMessageBoxTakesTheWindowOutOfTheBand) {
  TDalveroFrm& window = program->Window();
  Trigger("MenuStayOnTop");
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(ReadSettingBool("setup", "StayOnTop", false));
  bool onTopDuringBox = true;
  program->Dialogs().OnShow = [&](QMessageBox& box) {
    onTopDuringBox = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // The zero-delay timer fires once the box's own event loop is running, so the box closes
    // itself with Ok and ShowInformation can return.
    QTimer::singleShot(0, &box, [&box] { box.done(QMessageBox::Ok); });
  };
  program->Dialogs().ShowInformation("x");
  EXPECT_FALSE(onTopDuringBox);
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  Trigger("MenuStayOnTop");
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(ReadSettingBool("setup", "StayOnTop", true));

  Trigger("MenuItemSaveCopy");
  EXPECT_TRUE(window.MakeBackupCopies());
  EXPECT_TRUE(ReadSettingBool("setup", "SaveCopy", false));
}

// Letters in a coordinate produce exactly one message that quotes the bad text in double quotes,
// and the target field keeps its placeholder "0,000". A valid calculation right afterwards must
// still succeed.
TEST_F(MainWindowTest, LettersInACoordinateGiveAMessageAndNoResult) {
  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "1992");
  ShowPage(kPageCalculator);
  CalculatePoint("abc", "7500000");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("\"abc\""), std::string::npos) << boxes[0].text;
  EXPECT_EQ(Result("EditXw"), "0,000");
  CalculatePoint("5762899.772", "7500000");  // the window stays usable
  EXPECT_EQ(Result("EditXw"), "461197.242");
}

// A default-constructed WindowCommands has no handler for PointsFromLines, so running it reports
// that the function is not yet available. A handler that throws is then installed on the window's
// own command set. Its exception text is shown in a box captioned "Błąd", and the window still
// accepts input afterwards.
TEST_F(MainWindowTest, ALaterFunctionSaysItIsNotAvailableAndAnExceptionIsShown) {
  // every menu item has its function now: a command without one
  WindowCommands().Run(WindowCommand::PointsFromLines, program->Dialogs());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Ta funkcja nie jest jeszcze dostępna.");

  program->Window().Commands().Set(WindowCommand::RecognizeSystem, []() -> bool {
    throw std::runtime_error("Nie można otworzyć pliku /x/y.txt");
  });
  Click("BtnRecognize");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, "Błąd");
  EXPECT_EQ(boxes[1].text, "Nie można otworzyć pliku /x/y.txt");
  Choose("ComboBoxProj1", "2000/7");  // still usable
}

// Emitting aboutToShow makes the menu refresh its items without opening the popup. The clipboard
// item follows whether the clipboard holds text.
TEST_F(MainWindowTest, TheClipboardItemIsEnabledExactlyWhenTheClipboardHoldsText) {
  auto* tools = Find<QMenu>("MenuTools");
  auto* item = Find<QAction>("MenuItemClipboard");
  QApplication::clipboard()->setText("5762899.772 7500000.000");
  emit tools->aboutToShow();
  EXPECT_TRUE(item->isEnabled());
  QApplication::clipboard()->clear();
  emit tools->aboutToShow();
  EXPECT_FALSE(item->isEnabled());
}

// The about box is modal, so its contents are read from a zero-delay timer that runs inside the
// box's own loop. The timer then clicks OK so that Trigger returns. Its ASSERT only leaves the
// lambda, and the checks after Trigger then find empty values.
TEST_F(MainWindowTest, AboutBoxShowsTheTitleAndThePROJCredit) {
  std::string title, product, credits;
  int height = 0;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle().toStdString();
    product = box->findChild<QLabel*>("ProductName")->text().toStdString();
    credits = box->findChild<QPlainTextEdit*>("MemoCredits")->toPlainText().toStdString();
    height = box->height();
    QTest::mouseClick(box->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
  });
  Trigger("MenuItemAbout");
  EXPECT_EQ(title, "O programie...");
  EXPECT_EQ(product, "Velmora v1.3.8");
  // rfind(prefix, 0) can only match at position 0, so a result of 0 means the credits start with
  // the heading.
  EXPECT_EQ(credits.rfind("Fragmenty tego oprogramowania:\n", 0), 0u) << credits;
  EXPECT_NE(credits.find("PROJ"), std::string::npos);
  EXPECT_NE(credits.find("pod następującymi warunkami:"), std::string::npos);
  EXPECT_EQ(height, 353);
  // The help beside the program is known from the first showing on.
  EXPECT_TRUE(program->Window().HelpFilePath().endsWith("help/index.html"));
}

// The title shows only the file name, in brackets after the product name, while TaskFileName keeps
// the full path. An empty name removes the bracket part again.
TEST_F(MainWindowTest, TaskCaptionShowsTheFileNameWithoutItsFolder) {
  program->Window().SetTaskCaption("/home/u/zadania/plan.tra");
  EXPECT_EQ(program->Window().windowTitle().toStdString(), "Velmora v1.3.8 [plan.tra]");
  EXPECT_EQ(program->Window().TaskFileName(), "/home/u/zadania/plan.tra");
  program->Window().SetTaskCaption("");
  EXPECT_EQ(program->Window().windowTitle().toStdString(), "Velmora v1.3.8");
}

// Control-point mode shows the control-point panel in place of the projection panel. KindCode
// depends on both mode and method: it is 1 with the default method, 5 after choosing bilinear, and
// 0 again once projection mode is selected.
TEST_F(MainWindowTest, ControlPointModeShowsTheTableAndSetsTheKindFromTheMethod) {
  auto* points = Find<QWidget>("RadioButtonTtPoints");
  QTest::mouseClick(points, Qt::LeftButton, {}, QPoint(5, points->height() / 2));
  EXPECT_TRUE(Find<QWidget>("PanelCp")->isVisible());
  EXPECT_FALSE(Find<QWidget>("PanelProj")->isVisible());
  EXPECT_EQ(program->Window().KindCode(), 1);
  Choose("ComboBoxTransMet", "dwuliniowa (bilinear)");
  EXPECT_EQ(program->Window().KindCode(), 5);
  auto* proj = Find<QWidget>("RadioButtonTtProj");
  QTest::mouseClick(proj, Qt::LeftButton, {}, QPoint(5, proj->height() / 2));
  EXPECT_EQ(program->Window().KindCode(), 0);
}

// No SetUp override: each test calls Start with its own catalogue, so messages raised during
// startup can be checked.
class BadCatalogueTest : public GuiTest {};

// A catalogue holding only a comment line yields no systems, and startup reports this with the
// file's path. A calculation then raises a second box about invalid system definitions and leaves
// the target field at "0,000".
TEST_F(BadCatalogueTest, AnEmptyCatalogueIsReportedAndTheCalculatorSaysWhy) {
  const auto catalogue = WriteFile(MakeScratchFolder("empty") / "proj.txt", "# nothing\n");
  Start(catalogue);
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->count(), 0);
  ASSERT_EQ(boxes.size(), 1u);  // the file lists no system
  EXPECT_NE(boxes[0].text.find(catalogue.string()), std::string::npos) << boxes[0].text;
  ShowPage(kPageCalculator);
  Type("ValEditXp", "5762899.772");
  Click("BtnCalculate");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Nieprawidłowe określenie układów");
  EXPECT_EQ(Find<QLineEdit>("EditXw")->text(), "0,000");
}

// A missing catalogue produces an error box, yet the main window still opens and is visible.
TEST_F(BadCatalogueTest, AMissingCatalogueIsReportedAndTheWindowOpens) {
  Start(MakeScratchFolder("none") / "proj.txt");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Błąd");
  EXPECT_NE(boxes[0].text.find("definicji układów"), std::string::npos) << boxes[0].text;
  EXPECT_TRUE(program->Window().isVisible());
}

TEST_F(BadCatalogueTest, ACatalogueThatCannotBeReadIsReported) {
  // Root ignores permission bits and would read the file anyway, so the check below would prove
  // nothing.
  if (::getuid() == 0) GTEST_SKIP() << "root reads every file";
  const auto catalogue = WriteFile(MakeScratchFolder("locked") / "proj.txt", "x\n");
  // perms::none removes every permission bit, so a non-root user cannot open the file.
  std::filesystem::permissions(catalogue, std::filesystem::perms::none);
  Start(catalogue);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(catalogue.string()), std::string::npos) << boxes[0].text;
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// Installs a scripted file chooser and then switches to control-point mode. The window takes
// ownership through the unique_ptr, and the fixture keeps a raw pointer so tests can script the
// chooser's answers.
class ControlPointTableTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The raw pointer is taken before the move and stays usable for as long as the window holds
    // the chooser.
    auto owned = std::make_unique<ScriptedFileChooser>();
    chooser = owned.get();
    program->Window().SetFileChooser(std::move(owned));
    auto* points = Find<QWidget>("RadioButtonTtPoints");
    QTest::mouseClick(points, Qt::LeftButton, {}, QPoint(5, points->height() / 2));
  }
  // Opens the table's more-options popup, triggers the named action, and hides the popup if it is
  // still there, so it does not stay open into the next step.
  void FromTableMenu(const char* item) {
    Click("BtnMoreOptions");
    Trigger(item);
    if (QWidget* menu = Find<QWidget>("PopupMenuCalGrd")) menu->hide();
  }
  ScriptedFileChooser* chooser = nullptr;
};

// The CSV describes a pure shift. After import, computing the parameters must report a similarity
// (Helmert) fit, and the calculator must apply the shift: 1200, 2100 gives 1300.000, 2050.000.
// Exporting then writes the coordinates without format codes.
TEST_F(ControlPointTableTest, ImportedPointsAreFittedOnRequestAndExportedAgain) {
  const auto folder = MakeScratchFolder("csv");
  // A shift of (+100, -50) between the two sides.
  const auto in = WriteFile(folder / "pairs.csv",
                            "Numer p.;Xp;Yp;Numer w.;Xw;Yw\n"
                            "1;1000;2000;1;1100;1950\n"
                            "2;1500;2000;2;1600;1950\n"
                            "3;1000;2600;3;1100;2550\n");
  chooser->open = QString::fromStdString(in.string());
  FromTableMenu("MenuItemImportCsv");
  // Cell(5, 3) is Xw of the third data row: the header line is skipped and data rows start at 1.
  EXPECT_EQ(program->Link().Table().Cell(5, 3), "1100");
  Click("BtnComputeParameters");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("przez podobieństwo (Helmert)"), std::string::npos) << boxes[0].text;

  ShowPage(kPageCalculator);
  Type("ValEditXp", "1200");
  Type("ValEditYp", "2100");
  Click("BtnCalculate");
  EXPECT_EQ(Find<QLineEdit>("EditXw")->text(), "1300.000");
  EXPECT_EQ(Find<QLineEdit>("EditYw")->text(), "2050.000");

  chooser->save = QString::fromStdString((folder / "out.csv").string());
  ShowPage(kPageSetup);
  FromTableMenu("MenuItemExportCsv");
  const std::string exported = ReadFile(folder / "out.csv");
  EXPECT_NE(exported.find("1500"), std::string::npos) << exported;
  EXPECT_EQ(exported.find("f3"), std::string::npos) << "format codes left out";
}

// An unreadable path raises exactly one message, and that message names the path.
TEST_F(ControlPointTableTest, AFileThatCannotBeReadIsReported) {
  chooser->open = "/nonexistent/pairs.csv";
  FromTableMenu("MenuItemImportCsv");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("/nonexistent/pairs.csv"), std::string::npos) << boxes[0].text;
}

}  // namespace
}  // namespace velmora::test
