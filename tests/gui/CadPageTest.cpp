// The "Transformacja CAD" page without a CAD program: the file list with its
// buttons and menu, the options as the CAD platform allows them, and "Start !"
// on an empty list.
#include <QCheckBox>
#include <QRadioButton>

#include "GuiFixture.h"
#include "app/CadLinkProgram.h"
#include "app/TDalveroFrm.h"
#include "app/TFileListView.h"
#include "cadlink/CadLink.h"

namespace velmora::test {
namespace {

class CadPageTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Start(CopyOfShippedCatalogue());
    ShowPage(kPageCad);
  }
  void TearDown() override {
    Link().platform = 0;  // the program's link lives as long as the process
    GuiTest::TearDown();
  }
  cadlink::CadLink& Link() { return ProgramCadLink(&program->Window(), program->Dialogs()); }
  void ChooseList() {
    Find<QRadioButton>("RadioButtonMultipleDGN")->setChecked(true);
  }
  TFileListView& List() { return *Find<TFileListView>("ListViewDGN"); }
  std::vector<int> Selected() {
    std::vector<int> rows;
    for (int i = 0; i < List().Count(); ++i)
      if (List().topLevelItem(i)->isSelected()) rows.push_back(i);
    return rows;
  }
};

TEST_F(CadPageTest, TheListItsButtonsAndItsMenu) {
  EXPECT_FALSE(List().isVisible());
  EXPECT_FALSE(Find<QWidget>("BtnAddFilesCAD")->isVisible());
  ChooseList();
  EXPECT_TRUE(Find<QWidget>("BtnAddFilesCAD")->isVisible());
  EXPECT_FALSE(Find<QWidget>("BtnClearFilesCAD")->isEnabled());
  for (const char* path : {"/d/a.dwg", "/d/b.dwg", "/d/c.dwg", "/d/a.dwg"}) List().AddFile(path);  // no duplicate check
  program->Window().ControlsUpdate();
  EXPECT_TRUE(Find<QWidget>("BtnClearFilesCAD")->isEnabled());

  Trigger("MenuItemDgnSelectAll");
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3}));
  Trigger("MenuItemDgnInvertSelection");
  EXPECT_TRUE(Selected().empty());
  List().topLevelItem(1)->setSelected(true);
  List().topLevelItem(3)->setSelected(true);
  Trigger("MenuItemDgnInvertSelection");
  EXPECT_EQ(Selected(), (std::vector<int>{0, 2}));
  Trigger("MenuItemDgnClearSelected");
  ASSERT_EQ(List().Count(), 2);
  EXPECT_EQ(List().topLevelItem(0)->text(2), "/d/b.dwg");
  EXPECT_EQ(List().topLevelItem(1)->text(2), "/d/a.dwg");

  Click("BtnClearFilesCAD");
  EXPECT_EQ(List().Count(), 0);
  EXPECT_FALSE(Find<QWidget>("BtnClearFilesCAD")->isEnabled());
}

TEST_F(CadPageTest, TheOptionsFollowTheCadPlatform) {
  struct Case {
    int platform;
    double version;
    bool origin, xrefs, images;
  } const cases[] = {
      {1, 7, true, false, false},    // MicroStation V7
      {2, 8.11, true, false, true},  // MicroStation V8
      {2, 10, false, false, true},   // MicroStation 10: no global origin
      {12, 24, false, true, true},   // AutoCAD
      {21, 10, false, true, true},   // IntelliCAD
      {0, 0, true, true, true},      // none detected: everything open
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    for (const char* box : {"CheckBoxMsSetGlobalOrigin", "CheckBoxProcessXrefs", "CheckBoxProcessImages"})
      Find<QCheckBox>(box)->setChecked(true);  // as far as the last platform allowed
    Link().platform = c.platform;
    Link().cadVersionNumber = c.version;
    program->Window().ControlsUpdate();
    const auto expect = [this](const char* box, bool allowed) {
      auto* check = Find<QCheckBox>(box);
      EXPECT_EQ(check->isEnabled(), allowed) << box;
      if (!allowed) {
        EXPECT_FALSE(check->isChecked()) << box;  // a disabled option is unchecked
      }
    };
    expect("CheckBoxMsSetGlobalOrigin", c.origin);
    expect("CheckBoxProcessXrefs", c.xrefs);
    expect("CheckBoxProcessImages", c.images);
  }
}

TEST_F(CadPageTest, StartWithAnEmptyListSaysSoAndGoesNoFurther) {
  Choose("ComboBoxProj1", "2000/7");
  Choose("ComboBoxProj2", "1992");
  ShowPage(kPageCad);
  ChooseList();
  Link().platform = 12;  // a CAD program, never reached
  answers = {QMessageBox::Yes};  // the summary: continue
  Click("BtnTransformCadNow");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find("Kontynuować?"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[1].text,
            "Lista plików jest pusta! Dodaj pliki przeciągając je z okna eksploratora na listę plików.");
}

}  // namespace
}  // namespace velmora::test
