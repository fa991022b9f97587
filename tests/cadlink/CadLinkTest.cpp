#include <gtest/gtest.h>

#include "LinkTestSupport.h"
#include "cadlink/CadLink.h"
#include "cadlink/InProcessAutomation.h"
#include "common/Registry.h"
#include "support/ScriptedDialogs.h"

namespace velmora::cadlink {
namespace {

using test::FakeDdeClient;
using test::FakeProgram;

class CadLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { test::UseFreshRuntimeFolder(); }
  CadLink& Link() {
    if (!link_) {
      CadLinkServices services;
      services.automation = &automation_;
      services.makeDdeClient = [book = dde_] { return std::make_unique<FakeDdeClient>(book); };
      services.desktop = &desktop_;
      services.linkDialogs = &dialogs_;
      services.userDialogs = &questions_;
      services.applicationTitle = "Velmora v1.3.8";
      link_ = std::make_unique<CadLink>(services);
    }
    return *link_;
  }
  std::shared_ptr<FakeProgram> Run(const QString& progId) {
    auto program = std::make_shared<FakeProgram>();
    automation_.SetActive(progId, program);
    return program;
  }
  // The first ProgID asked for of each platform probe, in order.
  std::vector<QString> Asked() const { return automation_.Lookups(); }

  InProcessAutomation automation_{50};
  std::shared_ptr<FakeDdeClient::Book> dde_ = std::make_shared<FakeDdeClient::Book>();
  test::FakeDesktop desktop_;
  test::ScriptedLinkDialogs dialogs_;
  ScriptedDialogs questions_{DialogAnswer::Yes};
  std::unique_ptr<CadLink> link_;
};

TEST_F(CadLinkTest, NothingRunningProbesEveryPreferredPlatformThenShowsTheRunError) {
  CadLink& link = Link();
  link.EnsureCadLink();
  EXPECT_EQ(link.platform, 0);
  EXPECT_EQ(link.cadName, "CAD");
  EXPECT_FALSE(link.connectionOpen);
  ASSERT_EQ(dialogs_.ticks.size(), 18u);  // nine ticks of progress, then eight probes, then the end
  EXPECT_EQ(dialogs_.ticks[0].progress, 0);
  EXPECT_EQ(dialogs_.ticks[9].label, "Wykrywanie platformy CAD...");
  EXPECT_EQ(dialogs_.ticks[10].label, "Wykrywanie MicroStation V8/XM ...");
  EXPECT_EQ(dialogs_.ticks.back().progress, 99);
  ASSERT_EQ(dialogs_.runErrors.size(), 1u);
  EXPECT_TRUE(dialogs_.runErrors[0].startsWith("Program CAD w tej chwili"));
  EXPECT_TRUE(dialogs_.runErrors[0].contains("program Velmora v1.3.8."));
  // Preferred order 2, 1, 21, 12, 11, 41, 31, 60: MicroStation V8 first, then
  // (V7 on DDE, "Ustn"), IntelliCAD, AutoCAD...
  const auto asked = Asked();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), "active:MicroStationDGN.Application");
  EXPECT_NE(std::find(asked.begin(), asked.end(), "active:DesignCADExpress.Application"),
            asked.end());
  EXPECT_EQ(dde_->connects.front(), "Ustn|keyin");
}

TEST_F(CadLinkTest, DetectionFindsAutoCadAndLeavesTheConnectionClosed) {
  auto bricscad = Run("BricscadApp.AcadApplication");
  bricscad->application->productName = "BricsCAD";
  CadLink& link = Link();
  link.EnsureCadLink();
  EXPECT_EQ(link.platform, 12);
  EXPECT_EQ(link.cadName, "Bricscad");
  EXPECT_FALSE(link.connectionOpen);
  EXPECT_FALSE(link.settings.useAutoSettings);  // off for the rest of the run
  EXPECT_TRUE(dialogs_.runErrors.empty());
  EXPECT_EQ(link.lastDrawingName, "plan.dwg");

  // Nested operations share one connection; only the outer one closes it.
  ASSERT_TRUE(link.OpenCadConnection());
  EXPECT_FALSE(link.OpenCadConnection());
  EXPECT_TRUE(link.doc.IsObject() && link.space.IsObject() && link.utility.IsObject());
  link.CloseCadConnection();
  EXPECT_FALSE(link.app.IsObject());
}

TEST_F(CadLinkTest, AutoCadFallsBackToDdeAndRemembersTheService) {
  dde_->services = {"AutoCAD.R20.DDE"};
  CadLink& link = Link();
  link.platform = 12;
  EXPECT_TRUE(link.InitCadLink());
  EXPECT_FALSE(link.settings.useAxAuto);
  EXPECT_EQ(link.ddeServiceIndex, 10);
  EXPECT_EQ(link.cancelPrefix, "");  // AutoCAD 2015 and later
  EXPECT_EQ(dde_->connects.size(), 10u);
  link.CloseCadConnection();
  dde_->connects.clear();
  EXPECT_TRUE(link.OpenCadConnection());
  EXPECT_TRUE(link.linkAlive);
  EXPECT_EQ(dde_->connects, std::vector<QString>{"AutoCAD.R20.DDE|SYSTEM"});
}

TEST_F(CadLinkTest, TheLtServiceGivesItsVersionCodeAndDdeFailureShowsTheRunError) {
  dde_->services = {"AutoCAD LT.DDE"};
  CadLink& link = Link();
  link.platform = 11;
  WriteRegistryString(RegistryRoot::CurrentUser, "SOFTWARE\\Zelmat\\Kadrix\\ACAD", "useaxauto", "0");
  EXPECT_TRUE(link.InitCadLink());
  EXPECT_EQ(link.versionCode, 122);
  EXPECT_EQ(link.cancelPrefix, "(command)\r");
  link.CloseCadConnection();
  dde_->services.clear();
  link.ReopenCadConnection();
  EXPECT_FALSE(link.linkAlive);
  EXPECT_TRUE(link.connectionOpen);  // so that closing frees the conversation
  EXPECT_EQ(dialogs_.runErrors.size(), 1u);
  WriteRegistryString(RegistryRoot::CurrentUser, "SOFTWARE\\Zelmat\\Kadrix\\ACAD", "useaxauto", "");
}

TEST_F(CadLinkTest, MicroStationWithoutADesignFileCountsAsNoApplication) {
  auto ustn = Run("MicroStationDGN.Application");
  ustn->application->hasDesignFile = false;
  CadLink& link = Link();
  link.platform = 2;
  link.interactive = false;
  EXPECT_FALSE(link.InitCadLink());
  EXPECT_EQ(link.AttachAutomationObjects(), kAttachNoApplication);
  ustn->application->hasDesignFile = true;
  EXPECT_TRUE(link.OpenCadConnection());
  EXPECT_TRUE(link.linkAlive);
  EXPECT_TRUE(dialogs_.runErrors.empty());
}

TEST_F(CadLinkTest, IntelliCadFallbackMayTurnOutToBeZwCadPlus) {
  Run("ZwCAD+.Application");
  CadLink& link = Link();
  link.platform = 21;
  EXPECT_TRUE(link.InitCadLink());
  EXPECT_EQ(link.platform, 12);
  EXPECT_EQ(link.cadName, "ZwCAD+");
  const auto asked = Asked();
  EXPECT_EQ(asked[0], "active:ICAD.Application");
  EXPECT_EQ(asked[1], "active:ZWCAD.Application");
}

TEST_F(CadLinkTest, CommandLinePresetsThePlatformAndTheSwitchesApplyAfterTheFirstConnection) {
  Run("AutoCad.Application");
  CadLink& link = Link();
  link.ApplyCadCommandLine({"/cad:12", "/cadddde", "/cadnousevba"});
  EXPECT_EQ(link.platform, 12);
  EXPECT_TRUE(link.LogLines().contains("OLE włączone"));
  EXPECT_FALSE(link.connectionOpen);
  EXPECT_FALSE(link.settings.useAxAuto);
  EXPECT_FALSE(link.settings.useVbaMacro);
  EXPECT_TRUE(link.settings.preferVbaMacro);
  EXPECT_TRUE(dialogs_.ticks.empty());  // no detection

  CadLink& again = *(link_ = nullptr, &Link());
  again.ApplyCadCommandLine({"/cad:abc", "/cadddde"});
  EXPECT_EQ(again.platform, 0);
  EXPECT_TRUE(again.LogLines().isEmpty());
}

TEST_F(CadLinkTest, InterruptedDetectionLetsTheUserChoose) {
  Run("TurboCAD.Application");
  dialogs_.interruptAfterTicks = 3;
  dialogs_.platformChoice = 31;
  CadLink& link = Link();
  link.EnsureCadLink();
  EXPECT_EQ(link.platform, 31);
  ASSERT_EQ(dialogs_.selectionsOffered.size(), 1u);
  EXPECT_EQ(dialogs_.selectionsOffered[0], (std::vector<int>{2, 1, 21, 12, 11, 41, 31, 60}));
  EXPECT_TRUE(link.LogLines().contains("Początkowe podłączanie CAD zakończono sukcesem"));
}

TEST_F(CadLinkTest, TheCadWindowComesToTheFront) {
  auto acad = Run("AutoCad.Application");
  desktop_.windows = {{7, "Velmora v1.3.8", "Velmora", true},
                      {8, "AutoCAD 2024 - plan.dwg", "Acad", true},
                      {9, "TurboCAD Pro", "TCW", false}};
  CadLink& link = Link();
  link.platform = 12;
  acad->application->hwnd = 8;
  EXPECT_TRUE(link.ActivateCadWindow());
  acad->application->hwnd = 0;
  acad->application->caption = "AutoCAD 2024";
  EXPECT_TRUE(link.ActivateCadWindow());
  link.platform = 31;
  EXPECT_TRUE(link.ActivateCadWindow());
  link.platform = 41;
  EXPECT_FALSE(link.ActivateCadWindow());
  EXPECT_EQ(desktop_.activated, (std::vector<WindowId>{8, 8, 9}));
  EXPECT_FALSE(link.connectionOpen);
}

}  // namespace
}  // namespace velmora::cadlink
