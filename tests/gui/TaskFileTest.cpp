// Task files from the window: save and open through the "&Pilk" menu, the
// unsaved-task question, the template, the warning for a switched-off
// system, and a saved task run by velmora-cli as "Start !" runs it.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>

#include <filesystem>
#include <functional>

#include "GuiFixture.h"
#include "ScriptedFileChooser.h"
#include "app/FileChooser.h"
#include "app/TDalveroFrm.h"
#include "common/ProgramPaths.h"
#include "controlpoints/ControlPointTable.h"
#include "controlpoints/ZmGridModel.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

class TaskFileTest : public GuiTest {
 protected:
  // The window takes ownership of the chooser; the raw pointer stays usable as long as the window
  // exists. Each test saves its files in its own scratch folder.
  void SetUp() override {
    GuiTest::SetUp();
    catalogue = CopyOfShippedCatalogue();
    Start(catalogue);
    auto owned = std::make_unique<ScriptedFileChooser>();
    chooser = owned.get();
    program->Window().SetFileChooser(std::move(owned));
    folder = MakeScratchFolder("tasks");
  }
  void TearDown() override {
    // Some tests point the program at an empty folder, so the path is reset here before the next
    // test starts.
    SetProgramFilePath(std::string());
    GuiTest::TearDown();
  }

  TDalveroFrm& Window() { return program->Window(); }
  ZmGridModel& Table() { return program->Link().Table(); }
  void ClickRadio(const char* name) {
    // Clicks 5 px from the left edge at mid-height, so the click lands on the button whatever its
    // width.
    auto* radio = Find<QRadioButton>(name);
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(5, radio->height() / 2));
  }
  void SaveAs(const std::filesystem::path& file) {
    chooser->save = QString::fromStdString(file.string());
    Trigger("MenuItemSaveTaskAs");
  }
  void Open(const std::filesystem::path& file) {
    chooser->open = QString::fromStdString(file.string());
    Trigger("MenuItemOpenTask");
  }
  // A control-point set-up: four pairs, a header caption with a quote.
  void SetUpControlPoints() {
    ClickRadio("RadioButtonTtPoints");
    Choose("ComboBoxTransMet", "afiniczna (general affine)");
    Find<QCheckBox>("CheckBoxHausbrandt")->click();
    const double pairs[][4] = {{1000, 2000, 1100.02, 1950},
                               {1500, 2000, 1600, 1950.03},
                               {1000, 2600, 1099.98, 2550},
                               {1500, 2600, 1600, 2549.99}};
    for (const auto& p : pairs) AddPointPair(Table(), p[0], p[1], p[2], p[3]);
    // The quote and the runs of spaces exercise how cell text is escaped in the task file.
    Table().SetCell(kColNumberP, 1, "Kraków \"1\"");
    Table().SetCell(kColNumberW, 0, "t   lNumer \"w\"");
  }

  std::filesystem::path catalogue;
  std::filesystem::path folder;
  ScriptedFileChooser* chooser = nullptr;
};

TEST_F(TaskFileTest, SaveAndOpenRestoreEveryStoredControlAndCell) {
  SetUpControlPoints();
  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "1992");
  Find<QCheckBox>("CheckBoxProcessXrefs")->click();
  Find<QLineEdit>("ValEditMsGlobalOriginX")->setText("12,5");
  // A copy of the table as saved, compared cell by cell after the task is opened again.
  const ZmGridModel saved = Table();
  const auto file = folder / "survey.tra";
  SaveAs(file);
  EXPECT_EQ(Window().windowTitle().toStdString(), "Velmora v1.3.8 [survey.tra]");
  EXPECT_EQ(Window().TaskFileName(), file.string());
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("[CalGrd]\nRowCount="), std::string::npos) << text;
  // The header cell (column 4, row 0) is stored under key "4_0", with each double quote written as
  // "%%%034".
  EXPECT_NE(text.find("4_0=t   lNumer %%%034w%%%034\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Projections]\n1=2000/7\n2=1992\n"), std::string::npos) << text;
  EXPECT_TRUE(boxes.empty());

  // Everything changed, then the task opened again ("No": do not save).
  ClickRadio("RadioButtonTtProj");
  Choose("ComboBoxProj1", "1992");
  Choose("ComboBoxProj2", "WGS 84");
  Find<QCheckBox>("CheckBoxProcessXrefs")->click();
  Find<QLineEdit>("ValEditMsGlobalOriginX")->setText("0");
  ClickRadio("RadioButtonTtPoints");
  Choose("ComboBoxTransMet", "dwuliniowa (bilinear)");
  Find<QCheckBox>("CheckBoxHausbrandt")->click();
  Table().ClearAll();
  Table().SetCell(kColXp, 1, "1");
  ClickRadio("RadioButtonTtProj");
  // "No" answers the unsaved-task question, so the open goes ahead without saving first.
  answers = {QMessageBox::No};
  Open(file);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Nie zapisano zadania transformacji. Czy chcesz zapisać?");

  EXPECT_TRUE(Find<QRadioButton>("RadioButtonTtPoints")->isChecked());
  // The method is restored as combo index 1, and the window's kind code follows it as 2.
  EXPECT_EQ(Find<QComboBox>("ComboBoxTransMet")->currentIndex(), 1);
  EXPECT_EQ(Window().KindCode(), 2);
  EXPECT_TRUE(Find<QCheckBox>("CheckBoxHausbrandt")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("CheckBoxProcessXrefs")->isChecked());  // saved unchecked
  EXPECT_EQ(Find<QLineEdit>("ValEditMsGlobalOriginX")->text(), "12,5");
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText(), "2000/7");
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj2")->currentText(), "1992");
  ASSERT_EQ(Table().RowCount(), saved.RowCount());
  for (int row = 0; row < saved.RowCount(); ++row)
    for (int col = 0; col < saved.ColCount(); ++col)
      EXPECT_EQ(Table().Cell(col, row), saved.Cell(col, row)) << col << "_" << row;
  // Right after opening, the window's state matches the file, so nothing would be asked.
  EXPECT_TRUE(Window().TaskMatchesFile(file.string()));
}

TEST_F(TaskFileTest, TheQuestionComesOnlyForAChangeOfTheStoredControls) {
  SetUpControlPoints();
  const auto file = folder / "t.tra";
  SaveAs(file);
  // The systems are not part of the comparison.
  Choose("ComboBoxProj1", "1992");
  EXPECT_TRUE(Window().ConfirmTaskSaved());
  // Emptying the last non-empty cell still matches the file.
  int lastRow = Table().RowCount() - 1;
  while (Table().IsRowEmpty(lastRow)) --lastRow;
  Table().SetCell(kColYw, lastRow, "");
  EXPECT_TRUE(Window().ConfirmTaskSaved());
  EXPECT_TRUE(boxes.empty());

  // After a real change, "Cancel" both refuses the question and keeps the window open; "Yes" saves
  // to the current file. Three questions were shown in all.
  Table().SetCell(kColXp, 1, "999");
  answers = {QMessageBox::Cancel};
  EXPECT_FALSE(Window().ConfirmTaskSaved());
  answers = {QMessageBox::Cancel};
  EXPECT_FALSE(Window().close()) << "Cancel keeps the window open";
  // "Yes" saves to the current task, which then matches.
  answers = {QMessageBox::Yes};
  EXPECT_TRUE(Window().ConfirmTaskSaved());
  EXPECT_TRUE(Window().TaskMatchesFile(file.string()));
  EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(TaskFileTest, ANewTaskIsTheShippedTemplateWhichAFreshWindowMatches) {
  // The window as it starts equals the template: nothing to ask.
  EXPECT_TRUE(Window().ConfirmTaskSaved());
  SetUpControlPoints();
  Find<QCheckBox>("CheckBoxProcessImages")->click();
  answers = {QMessageBox::No};
  // "No" to the question, then the template is loaded: systems option, Hausbrandt unchecked,
  // images processed, and a two-row table with only the header filled.
  Trigger("MenuItemNewTask");
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(Find<QRadioButton>("RadioButtonTtProj")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("CheckBoxHausbrandt")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("CheckBoxProcessImages")->isChecked());  // as the template has it
  EXPECT_EQ(Table().RowCount(), 2);
  EXPECT_EQ(Table().Cell(kColNumberW, 0), "t   lNumer w.");
  EXPECT_TRUE(Table().IsRowEmpty(1));
  EXPECT_EQ(Window().windowTitle().toStdString(), "Velmora v1.3.8");
  EXPECT_TRUE(Window().ConfirmTaskSaved());

  // Without a task file and without a template nothing is asked.
  SetProgramFilePath((MakeScratchFolder("bare") / "velmora").string());
  SetUpControlPoints();
  EXPECT_TRUE(Window().close());
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(TaskFileTest, AHandWrittenWindows1250TaskOpensWithItsTableAndSystems) {
  const std::filesystem::path tasks = std::filesystem::path(VELMORA_TEST_DATA) / "tasks";
  // Two hand-written Windows-1250 files that open with the same controls and table; only the first
  // counts as matching its file afterwards.
  for (const char* name : {"points-1250.tra", "points-1250-slow.tra"}) {
    SCOPED_TRACE(name);
    answers = {QMessageBox::No};
    Open(tasks / name);
    EXPECT_EQ(Window().TaskFileName(), (tasks / name).string());
    EXPECT_TRUE(Find<QRadioButton>("RadioButtonTtPoints")->isChecked());
    EXPECT_EQ(Window().KindCode(), 2);
    EXPECT_TRUE(Find<QCheckBox>("CheckBoxProcessXrefs")->isChecked());
    EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText(), "1965/1");
    EXPECT_EQ(Find<QComboBox>("ComboBoxProj2")->currentText(), "1992");
    EXPECT_EQ(Table().RowCount(), 5);
    EXPECT_EQ(Table().Cell(kColNumberP, 1), "Kraków-1");
    EXPECT_EQ(Table().Cell(kColNumberP, 2), "Łódź \"stary\"");
    EXPECT_EQ(Table().Cell(kColYw, 3), "2550,00");
    EXPECT_TRUE(Window().TaskMatchesFile((tasks / name).string()) ==
                (std::string(name) == "points-1250.tra"))
        << "only the block under the heading is compared line by line";
  }
  // These systems are active in the catalogue, so no "switched off" warning appears.
  for (const ShownBox& box : boxes) EXPECT_EQ(box.text.find("wyłączona"), std::string::npos);
}

TEST_F(TaskFileTest, ASwitchedOffSystemIsNamedOnlyBetweenSystems) {
  // CRLF line ends, with the systems option chosen: the switched-off target is named in a warning
  // and left unselected, while the source is still chosen.
  const auto between = WriteFile(folder / "between.tra",
                                 "[TRadioButton]\r\nRadioButtonTtProj=1\r\nRadioButtonTtPoints=0\r\n"
                                 "[Projections]\r\n1=2000/7\r\n2=Lambert 93\r\n");
  Open(between);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Obsługa układu Lambert 93 jest aktualnie wyłączona. Włącz obsługę układu w "
            "\"Narzędzia-Zarządzaj układami współrzędnych...\" i ponownie wczytaj zadanie.");
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText(), "2000/7");
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj2")->currentIndex(), -1);

  boxes.clear();
  // With the points option, neither the unknown source nor the switched-off target gives a
  // warning.
  const auto points = WriteFile(folder / "points.tra",
                                "[TRadioButton]\nRadioButtonTtProj=0\nRadioButtonTtPoints=1\n"
                                "[Projections]\n1=Nowhere\n2=Lambert 93\n");
  answers = {QMessageBox::No};
  Open(points);
  for (const ShownBox& box : boxes) EXPECT_EQ(box.text.find("wyłączona"), std::string::npos);
  EXPECT_TRUE(Find<QRadioButton>("RadioButtonTtPoints")->isChecked());
}

TEST_F(TaskFileTest, AFileThatIsNoTaskChangesNothing) {
  SetUpControlPoints();
  const ZmGridModel before = Table();
  // Bytes that are no task text. After "No" to the unsaved question, a second box says the file is
  // not a task; the table, the option and the task file name stay unchanged.
  const auto garbage = WriteFile(folder / "garbage.tra", std::string("\x01\xff\x00zz\x80", 6));
  answers = {QMessageBox::No};
  Open(garbage);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].text.find("nie jest plikiem zadania transformacji"), std::string::npos);
  EXPECT_EQ(Table().Cell(kColNumberP, 1), before.Cell(kColNumberP, 1));
  EXPECT_TRUE(Find<QRadioButton>("RadioButtonTtPoints")->isChecked());
  EXPECT_EQ(Window().TaskFileName(), "");
}

TEST_F(TaskFileTest, ASavedTaskRunByTheCommandLineGivesWhatStartGives) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::string survey;
  };
  // One case per option. The survey texts mix spaces, tabs, decimal commas and short lines, so
  // that both sides meet the same input.
  const Case cases[] = {
      {"points", [this] { SetUpControlPoints(); },
       "P1 1200.000 2300.000 10.5\r\nP2\t1400,25\t2100,5\r\nx 1 2\r\n"},
      {"systems",
       [this] {
         ClickRadio("RadioButtonTtProj");
         Choose("ComboBoxProj1", "2000/7");
         Choose("ComboBoxProj2", "1992");
       },
       "1 5762899.772 7500000.000 215.3\n2 5762000,5 7501000,25\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    const auto task = folder / (std::string(c.name) + ".tra");
    SaveAs(task);
    const auto byCli = WriteFile(MakeScratchFolder("cli") / "survey.txt", c.survey);
    // Separate folders give each side its own copy, because both transform the file in place.
    const auto byWindow = WriteFile(MakeScratchFolder("window") / "survey.txt", c.survey);

    QProcess cli;
    // The CLI gets the same catalogue the window started with and the task just saved, and it has
    // 60 s to finish.
    cli.start(VELMORA_CLI_EXECUTABLE, {"--catalogue", QString::fromStdString(catalogue.string()),
                                       "transform", "--task", QString::fromStdString(task.string()),
                                       QString::fromStdString(byCli.string())});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

    // On the files page the list is emptied if it has entries, the copy is dropped on the window,
    // and "Yes" answers the question that the transform asks.
    ShowPage(kPageFiles);
    if (Find<QAbstractButton>("BtnClearFilesTXT")->isEnabled()) Click("BtnClearFilesTXT");
    Window().DropFiles({QString::fromStdString(byWindow.string())});
    answers = {QMessageBox::Yes};
    Click("BtnTransformTXTNow");
    // The window rewrote its copy, and the result is byte for byte the CLI's.
    EXPECT_NE(ReadFile(byWindow), c.survey);
    EXPECT_EQ(ReadFile(byCli), ReadFile(byWindow));
    // Returns to the set-up page before the next case changes its controls.
    ShowPage(kPageSetup);
  }
}

}  // namespace
}  // namespace velmora::test
