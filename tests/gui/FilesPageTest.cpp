// Page 2, "Transformacja TXT, DXF", driven through its widgets: the list and
// its menu, "Dodaj...", "Start !" with its questions, statuses, backups,
// closing message and bad entries, a cancelled run, and "Rozpoznaj układ"
// from the first listed file.
#include <QAction>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <sys/stat.h>
#include <unistd.h>

#include "GuiFixture.h"
#include "app/FileChooser.h"
#include "app/TDalveroFrm.h"
#include "common/Settings.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// One 2000/7 point and what it is in 1992.
const std::string kSurvey = "1 5762899.772 7500000.000\r\n2 x y\r\n";
// The line "2 x y" has no coordinates and passes through unchanged, and the CRLF line ends stay.
const std::string kSurvey1992 = "1 461197.242 637253.161\r\n2 x y\r\n";

// Answers the window's file dialogs without showing one. The open dialog returns whatever the test
// put in chosen, and the save dialog returns an empty path.
class ListChooser : public FileChooser {
 public:
  QStringList chosen;
  QStringList OpenFiles(QWidget*, const QString&, bool) override { return chosen; }
  QString SaveFile(QWidget*, const QString&, const QString&) override { return {}; }
};

class FilesPageTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Start(CopyOfShippedCatalogue());
    auto owned = std::make_unique<ListChooser>();
    // The window takes ownership of the chooser. The raw pointer is kept so the tests can fill
    // chosen.
    chooser = owned.get();
    program->Window().SetFileChooser(std::move(owned));
    // Cached for the name, status and selection helpers. OwnCatalogueFilesTest sets it again in
    // its own SetUp.
    list = Find<QTreeWidget>("ListViewTXT");
  }
  void TearDown() override {
    // The backup option is a setting: later tests start without it.
    EXPECT_TRUE(WriteSettingBool(kSetupSection, kSaveCopyKey, false).ok);
    GuiTest::TearDown();
  }

  void Between(const std::string& source, const std::string& target) {
    Choose("ComboBoxProj1", source);
    Choose("ComboBoxProj2", target);
  }
  void List(const std::vector<fs::path>& files) {
    ShowPage(kPageFiles);
    QStringList paths;
    for (const fs::path& f : files) paths << QString::fromStdString(f.string());
    // The files go in as if dragged onto the list, with the files page shown first.
    program->Window().DropFiles(paths);
  }
  // In each list row, column 1 holds the status, column 0 the file name and column 2 the full
  // path.
  std::vector<std::string> Statuses() const {
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out.push_back(list->topLevelItem(i)->text(1).toStdString());
    return out;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out.push_back(list->topLevelItem(i)->text(0).toStdString());
    return out;
  }
  void SelectRows(std::initializer_list<int> rows) {
    list->clearSelection();
    for (int row : rows) list->topLevelItem(row)->setSelected(true);
  }

  ListChooser* chooser = nullptr;
  QTreeWidget* list = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(FilesPageTest, AddTakesTextAndDxfFilesAndTheMenuSelectsAndRemoves) {
  ShowPage(kPageFiles);
  // Of the seven choices, the .DWG, the file with no extension and the .Shx are left out. The
  // .txt, .dxf and .csv files are listed, and a.txt, chosen twice, appears twice.
  chooser->chosen = {"/d/a.txt", "/d/b.DWG", "/d/c.dxf", "/d/noext", "/d/e.Shx", "/d/a.txt", "/d/f.csv"};
  Click("BtnAddFilesTXT");
  ASSERT_EQ(Names(), (Strings{"a.txt", "c.dxf", "a.txt", "f.csv"}));  // twice is twice
  EXPECT_EQ(list->topLevelItem(3)->text(2), "/d/f.csv");

  // With c.dxf selected, inverting selects the other three, and removing the selection leaves only
  // c.dxf.
  SelectRows({1});
  Trigger("MenuItemTxtInvertSelection");
  EXPECT_EQ(list->selectedItems().size(), 3);
  Trigger("MenuItemTxtClearSelected");
  EXPECT_EQ(Names(), (Strings{"c.dxf"}));

  Trigger("MenuItemTxtSelectAll");
  Trigger("MenuItemTxtClearSelected");
  EXPECT_EQ(list->topLevelItemCount(), 0);
  // An empty list disables the clear button.
  EXPECT_FALSE(Find<QWidget>("BtnClearFilesTXT")->isEnabled());
}

TEST_F(FilesPageTest, StartOnAnEmptyListOrCancelledChangesNothing) {
  Between("2000/7", "1992");
  ShowPage(kPageFiles);
  // Start on an empty list only explains how to add files.
  Click("BtnTransformTXTNow");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Lista plików jest pusta! Dodaj pliki przeciągając je z okna eksploratora na listę plików.");

  const auto file = WriteFile(MakeScratchFolder("cancel") / "a.txt", kSurvey);
  List({file});
  // The summary question is cancelled. The unchanged file, the empty status and the box count (the
  // empty-list box plus the summary) show that nothing ran and no closing message came.
  answers = {QMessageBox::Cancel};  // the summary
  Click("BtnTransformTXTNow");
  EXPECT_EQ(ReadFile(file), kSurvey);
  EXPECT_EQ(Statuses(), (Strings{""}));
  EXPECT_EQ(boxes.size(), 2u);  // no closing message
}

TEST_F(FilesPageTest, AFileListedTwiceIsTransformedTwiceAndTheClosingMessageCountsEachPass) {
  const auto file = WriteFile(MakeScratchFolder("twice") / "a.txt", kSurvey);
  Between("2000/7", "1992");
  // The same path, listed twice, is processed twice in list order.
  List({file, file});
  answers = {QMessageBox::Yes};
  Click("BtnTransformTXTNow");
  EXPECT_EQ(Statuses(), (Strings{"Gotowe", "Gotowe"}));
  EXPECT_EQ(ReadFile(file), kSurvey1992);
  // The second pass finds no 2000/7 pair in the 1992 file.
  ASSERT_EQ(boxes.size(), 2u);
  // boxes[0] is the summary and boxes[1] the closing message. In the closing message the first
  // pass (1 point) must come before the second (0 points).
  const std::string& text = boxes[1].text;
  const std::size_t first = text.find(file.string() + ": punkty przetransformowane: 1");
  const std::size_t second = text.find(file.string() + ": punkty przetransformowane: 0");
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second);
}

TEST_F(FilesPageTest, TheSecondRunAsksFirstAndItsBackupHoldsTheFirstResult) {
  const fs::path folder = MakeScratchFolder("second");
  const auto file = WriteFile(folder / "a.txt", kSurvey);
  // A DXF POINT whose group 10 holds 7500000.0 and group 20 holds 5762899.772: the kSurvey point
  // with its easting first. After the run it must hold the 1992 easting 637253.161.
  const std::string dxf =
      "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n7500000.0\n20\n5762899.772\n0\nENDSEC\n0\nEOF\n";
  const auto plan = WriteFile(folder / "plan.dxf", dxf);  // lower case: still a DXF file
  Trigger("MenuItemSaveCopy");  // backups on
  Between("2000/7", "1992");
  List({file, plan});
  answers = {QMessageBox::Yes};
  Click("BtnTransformTXTNow");
  EXPECT_EQ(Statuses(), (Strings{"Gotowe", "Gotowe"}));
  // Each backup sits beside its file as the name plus .bak and holds the content from before the
  // run.
  EXPECT_EQ(ReadFile(folder / "a.txt.bak"), kSurvey);
  EXPECT_EQ(ReadFile(folder / "plan.dxf.bak"), dxf);
  EXPECT_NE(ReadFile(plan).find("637253.161"), std::string::npos) << ReadFile(plan);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, "Informacja");

  answers = {QMessageBox::Yes, QMessageBox::Yes};  // "...przetransformowane pliki!", the summary
  Click("BtnTransformTXTNow");
  // There are five boxes: the two from the first run, the warning that the list holds transformed
  // files, the summary and the closing message.
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_NE(boxes[2].text.find("Lista zawiera przetransformowane pliki!"), std::string::npos);
  EXPECT_EQ(ReadFile(folder / "a.txt.bak"), kSurvey1992);  // overwritten with the transformed file
}

TEST_F(FilesPageTest, ABadEntryStopsTheRunWithItsMessageAndTouchesNothingAfterIt) {
  const bool root = ::getuid() == 0;
  struct Case {
    const char* what;
    std::function<fs::path(const fs::path&)> make;
  };
  // Each kind of bad entry sits between two good files: a path never created, a folder whose name
  // ends in .txt, and a file with no permissions.
  const std::vector<Case> cases = {
      {"vanished", [](const fs::path& d) { return d / "gone.txt"; }},
      {"folder", [](const fs::path& d) { fs::create_directory(d / "dir.txt"); return d / "dir.txt"; }},
      {"unreadable",
       [](const fs::path& d) {
         const auto f = WriteFile(d / "locked.txt", kSurvey);
         ::chmod(f.c_str(), 0);
         return f;
       }},
  };
  Between("2000/7", "1992");
  for (const Case& c : cases) {
    if (root && std::string(c.what) == "unreadable") continue;  // root reads every file
    // The boxes and the list are reset, so each case counts only its own messages and rows.
    boxes.clear();
    if (list->topLevelItemCount() > 0) {
      ShowPage(kPageFiles);
      Click("BtnClearFilesTXT");
    }
    const fs::path folder = MakeScratchFolder(c.what);
    const auto before = WriteFile(folder / "before.txt", kSurvey);
    const fs::path bad = c.make(folder);
    const auto after = WriteFile(folder / "after.txt", kSurvey);
    List({before, bad, after});
    answers = {QMessageBox::Yes};
    Click("BtnTransformTXTNow");
    // The first file is done. The bad entry keeps the status it had when the run stopped, and the
    // last file was never started.
    EXPECT_EQ(Statuses(), (Strings{"Gotowe", "Transformowanie...", ""})) << c.what;
    EXPECT_EQ(ReadFile(before), kSurvey1992) << c.what;
    EXPECT_EQ(ReadFile(after), kSurvey) << c.what;
    // The summary comes first, then the error box, which names the bad path and still reports the
    // first file's one point.
    ASSERT_EQ(boxes.size(), 2u) << c.what;
    EXPECT_EQ(boxes[1].caption, "Błąd") << c.what;
    EXPECT_NE(boxes[1].text.find(bad.string()), std::string::npos) << c.what << ": " << boxes[1].text;
    EXPECT_NE(boxes[1].text.find(before.string() + ": punkty przetransformowane: 1"), std::string::npos)
        << c.what;
    ::chmod(bad.c_str(), 0700);
  }
}

TEST_F(FilesPageTest, ACancelledRunLeavesTheFileAndTheRestAsTheyWereWhileTheWindowAnswers) {
  std::string content;
  // 300000 lines make the run last long enough for the timer to fire while it is still working.
  for (int i = 0; i < 300000; ++i) content += std::to_string(i) + " 5762899.772 7500000.000\n";
  const fs::path folder = MakeScratchFolder("big");
  const auto big = WriteFile(folder / "big.txt", content);
  const auto next = WriteFile(folder / "next.txt", kSurvey);
  Between("2000/7", "1992");
  List({big, next});
  answers = {QMessageBox::Yes};
  // While the run works, the window handles events: the list shows the
  // status, and "Anuluj" of the progress window stops the run.
  QTimer watcher;
  std::string statusSeen;
  bool bothBars = false;
  // Fires every millisecond while Click below is still inside the run. It waits until the progress
  // dialog is visible and row 0 shows a status, then records that status and whether both bars
  // exist, and presses Cancel. Once statusSeen holds text, it does nothing more.
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* progress = program->Window().findChild<QDialog*>("ProgressFrm");
    if (!progress || !progress->isVisible() || !statusSeen.empty()) return;
    statusSeen = list->topLevelItem(0)->text(1).toStdString();
    // The dialog can appear before the row's status is set. statusSeen stays empty then, so the
    // next tick tries again.
    if (statusSeen.empty()) return;
    bothBars = progress->findChild<QProgressBar*>("ProgressBarFile") &&
               progress->findChild<QProgressBar*>("ProgressBarAll");
    progress->findChild<QPushButton*>("BtnCancel")->click();
  });
  watcher.start(1);
  Click("BtnTransformTXTNow");
  watcher.stop();
  EXPECT_EQ(statusSeen, "Transformowanie...");
  EXPECT_TRUE(bothBars);
  // EXPECT_TRUE is used here instead of EXPECT_EQ, so a failure does not print the multi-megabyte
  // content.
  EXPECT_TRUE(ReadFile(big) == content) << "the file was changed";
  EXPECT_EQ(ReadFile(next), kSurvey);
  // The cancelled run leaves no big.txt_new.txt beside the file.
  EXPECT_FALSE(fs::exists(folder / "big.txt_new.txt"));
  EXPECT_EQ(Statuses(), (Strings{"", ""}));
  ASSERT_EQ(boxes.size(), 2u);
  // The second box says the run was stopped.
  EXPECT_EQ(boxes[1].text, "Transformacja została przerwana.");
}

// ---------------------------------------------------------------- recognition

TEST_F(FilesPageTest, RecognitionSelectsTheSystemOfTheFirstListedFile) {
  const fs::path folder = MakeScratchFolder("recognize");
  struct Case {
    const char* name;
    std::string content;
    const char* system;
  };
  // The text file has a header line before its point. In the DXF, the LINE's start point is the
  // 1992 point, and the expected 1992 shows that this start point decides.
  const std::vector<Case> cases = {
      {"survey.txt", "Nr X Y H\n1 5762899.772 7500000.000 215.30\n", "2000/7"},
      // DXF x is the easting: the LINE's start point is a 1992 point.
      {"plan.DXF",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n637253.161\n20\n461197.242\n"
       "11\n7500000.0\n21\n5762899.0\n0\nENDSEC\n0\nEOF\n",
       "1992"},
  };
  // Prepared for 1992 first: the window of that preparation must not hide
  // a 2000/7 sample.
  Between("1992", "2000/7");
  ShowPage(kPageCalculator);
  Type("ValEditXp", "461197.242");
  Type("ValEditYp", "637253.161");
  Click("BtnCalculate");
  // The calculation from 1992 to 2000/7 must run without any message.
  ASSERT_TRUE(boxes.empty());
  for (const Case& c : cases) {
    ShowPage(kPageFiles);
    if (list->topLevelItemCount() > 0) Click("BtnClearFilesTXT");
    // second.txt is listed but never written. Only the first listed file is read, so its absence
    // causes no message.
    List({WriteFile(folder / c.name, c.content), folder / "second.txt"});
    ShowPage(kPageSetup);
    Click("BtnRecognize");
    EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText().toStdString(), c.system) << c.name;
    // The choice also reaches the window's own source name.
    EXPECT_EQ(program->Window().SourceName(), c.system) << c.name;
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FilesPageTest, RecognitionWarnsOrSaysNothingWhenItCannotTell) {
  ShowPage(kPageSetup);
  Click("BtnRecognize");  // no file and no CAD platform: nothing happens
  EXPECT_TRUE(boxes.empty());

  const fs::path folder = MakeScratchFolder("unknown");
  Choose("ComboBoxProj1", "1992");
  // A file with no numbers yields no sample, so recognition stays silent and keeps 1992.
  List({WriteFile(folder / "none.txt", "no numbers at all\n")});
  ShowPage(kPageSetup);
  Click("BtnRecognize");
  EXPECT_TRUE(boxes.empty());  // no sample: nothing is said
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText(), "1992");

  ShowPage(kPageFiles);
  Click("BtnClearFilesTXT");
  // A point in no system gives one warning, and the choice stays 1992.
  List({WriteFile(folder / "far.txt", "1 1.5 2.5\n")});
  ShowPage(kPageSetup);
  Click("BtnRecognize");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Nie rozpoznano układu współrzędnych.");
  EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText(), "1992");
}

class OwnCatalogueFilesTest : public FilesPageTest {
 protected:
  void SetUp() override {
    // Calls GuiTest::SetUp, not FilesPageTest::SetUp, so no ListChooser is installed and chooser
    // stays null. The window starts on its own four-line catalogue.
    GuiTest::SetUp();
    const fs::path folder = MakeScratchFolder("catalogue");
    Start(WriteFile(folder / "proj.txt",
                    "#Off 0 0 100 100 0 \"+proj=longlat\"\n"
                    "Small 10 10 20 20 0 \"+proj=longlat\"\n"
                    "Large 0 0 100 100 0 \"+proj=longlat\"\n"
                    "Short 0 0 200 200 0\n"));
    list = Find<QTreeWidget>("ListViewTXT");
    ASSERT_EQ(boxes.size(), 1u);  // "Short" has too few fields to be listed
    // Cleared so the test's own box checks start from zero.
    boxes.clear();
  }
};

TEST_F(OwnCatalogueFilesTest, TheEarlierEntryWinsBoundsDoNotCountAndAnUnlistedOneClears) {
  const fs::path folder = MakeScratchFolder("points");
  struct Case {
    const char* point;
    const char* selected;  // "" no selection
  };
  // At 15.5 the point lies inside both Small and Large, and Small, listed earlier, wins.
  const std::vector<Case> cases = {
      {"15.5 15.5", "Small"},
      {"20.0 15.5", "Large"},  // on Small's bound
      {"150.5 150.5", ""},     // only "Short" holds it, and the pickers do not list it
  };
  for (const Case& c : cases) {
    // Large is chosen before each case, so both a new selection and a cleared one show in the
    // combo.
    Choose("ComboBoxProj1", "Large");
    ShowPage(kPageFiles);
    if (list->topLevelItemCount() > 0) Click("BtnClearFilesTXT");
    List({WriteFile(folder / "p.txt", std::string(c.point) + "\n")});
    ShowPage(kPageSetup);
    Click("BtnRecognize");
    EXPECT_EQ(Find<QComboBox>("ComboBoxProj1")->currentText().toStdString(), c.selected) << c.point;
  }
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
}

}  // namespace
}  // namespace velmora::test
