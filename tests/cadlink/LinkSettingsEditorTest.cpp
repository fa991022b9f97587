/*
 * Tests how the settings editor builds its tabs for a CAD link and where its edits go. The fixture
 * builds one link on first use, from an in-process automation and scripted dialogs, and each test
 * sets that link's platform and settings before making an editor. Accept stores the editor's
 * values for the next start and leaves the link's settings in effect untouched. Finish shows the
 * restart notice for a changed editor and nothing for an unchanged one.
 */
#include <gtest/gtest.h>

#include "LinkTestSupport.h"
#include "cadlink/CadLink.h"
#include "cadlink/InProcessAutomation.h"
#include "cadlink/LinkSettingsEditor.h"
#include "support/ScriptedDialogs.h"

namespace velmora::cadlink {
namespace {

class LinkSettingsEditorTest : public ::testing::Test {
 protected:
  // Each test gets the application object and a runtime folder of its own before any link exists.
  void SetUp() override { test::UseFreshRuntimeFolder(); }
  // The link is made on the first call and reused after that, so every iteration of a loop works
  // on the same link.
  CadLink& Link() {
    if (!link_) {
      CadLinkServices services;
      services.automation = &automation_;
      services.linkDialogs = &linkDialogs_;
      services.userDialogs = &dialogs_;
      link_ = std::make_unique<CadLink>(services);
    }
    return *link_;
  }
  InProcessAutomation automation_;
  test::ScriptedLinkDialogs linkDialogs_;
  ScriptedDialogs dialogs_;
  // Declared last, so it is destroyed before the automation and dialogs its services point at.
  std::unique_ptr<CadLink> link_;
};

// Without the all flag only the current platform's tab appears, and platform 0 gives no tab and an
// active index of -1. With the flag, all eight tabs appear and platform 12's AutoCAD tab is active
// at index 3.
TEST_F(LinkSettingsEditorTest, TabsShownForAllPlatformsOrOnlyTheCurrentOne) {
  const struct {
    int platform, version;
    bool all;
    std::vector<QString> captions;
    int active;
  } cases[] = {
      {0, 0, false, {}, -1},
      {2, 201, false, {"MicroStation XM"}, 0},
      {11, 0, false, {"AutoCAD"}, 0},
      {60, 0, false, {"TurboCAD, CorelDRAW"}, 0},
      {12, 0, true,
       {"MicroStation 95/SE/V7/J", "MicroStation V8", "MicroStation XM", "AutoCAD", "IntelliCAD",
        "DesignCAD", "TurboCAD, CorelDRAW", "FreeCAD"},
       3},
      {70, 0, false, {"FreeCAD"}, 0},
  };
  for (const auto& c : cases) {
    CadLink& link = Link();
    link.platform = c.platform;
    link.versionCode = c.version;
    LinkSettingsEditor editor(link, c.all);
    std::vector<QString> captions;
    for (const SettingsTab& tab : editor.tabs) captions.push_back(tab.caption);
    EXPECT_EQ(captions, c.captions) << c.platform;
    EXPECT_EQ(editor.activeTab, c.active) << c.platform;
  }
}

TEST_F(LinkSettingsEditorTest, EditsAreStoredButTheSettingsInEffectStayUntilTheNextStart) {
  CadLink& link = Link();
  link.platform = 12;
  link.settings = LoadLinkSettings(12, 0);
  link.settings.useAxAuto = false;  // e.g. "/cadddde": in effect only
  LinkSettingsEditor editor(link, true);
  EXPECT_EQ(editor.InfoText(), "( 12,0,0,0,1,1,1 )");
  // Moving the first tab up or the last tab (index 7) down is refused and does not mark the editor
  // changed.
  EXPECT_FALSE(editor.MoveUp(0));
  EXPECT_FALSE(editor.MoveDown(7));
  EXPECT_FALSE(editor.changed);
  ASSERT_TRUE(editor.MoveUp(3));  // 12 before 21
  // Index 5 is the DesignCAD tab in the eight-tab order checked above.
  editor.tabs[5].settings.dcadEx17DisableMacros = false;  // DesignCAD
  editor.autoDetectPlatform = false;
  editor.Accept();
  editor.Finish(dialogs_, "Velmora v1.3.8");

  // The link keeps its values in effect: useAxAuto stays false and autoDetectPlatform stays true,
  // although the editor turned it off.
  EXPECT_FALSE(link.settings.useAxAuto);
  EXPECT_TRUE(link.settings.autoDetectPlatform);
  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(dialogs_.Shown()[0].text,
            "Zmiany w konfiguracji będą uwzględnione podczas ponownego uruchomienia programu "
            "Velmora v1.3.8");
  EXPECT_EQ(dialogs_.Shown()[0].caption, "Informacja");

  // What the next start reads.
  const LinkSettings dcad = LoadLinkSettings(41, 0);
  EXPECT_FALSE(dcad.dcadEx17DisableMacros);
  EXPECT_FALSE(dcad.autoDetectPlatform);
  // Swapping positions 2 and 3 turns the default order {2,1,21,12,...} into {2,1,12,21,...}.
  EXPECT_EQ(dcad.preferred, (std::array<int, 8>{2, 1, 12, 21, 11, 41, 31, 60}));
  // The false useAxAuto was only in effect and was never stored, so reading storage gives the
  // default again.
  EXPECT_TRUE(LoadLinkSettings(12, 0).useAxAuto);

  // Unchanged: no message.
  LinkSettingsEditor again(link, true);
  again.Finish(dialogs_, "Velmora v1.3.8");
  // The count stays at the one notice shown above.
  EXPECT_EQ(dialogs_.Shown().size(), 1u);
}

}  // namespace
}  // namespace velmora::cadlink
