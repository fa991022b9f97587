/*
 * Tests for the CAD link: each test configures in-process fakes for automation objects, DDE
 * services, desktop windows, dialogs and waits, then drives a CadLink through detection,
 * initialisation, connection and window activation. The fixture builds one CadLink lazily over
 * those shared fakes, so a test can prepare the fakes first and reset link_ to get a fresh link
 * over the same state. Fake applications, documents and a fake link server answer only the members
 * the link is expected to query, and fall back to their base classes otherwise.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include "LinkTestSupport.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/CadVersion.h"
#include "cadlink/InProcessAutomation.h"
#include "cadlink/ServerRegistration.h"
#include "common/Registry.h"
#include "support/ScriptedDialogs.h"

namespace velmora::cadlink {
namespace {

using test::FakeDdeClient;
using test::FakeProgram;

// An IntelliCAD-family application: Name, Version (failing when empty),
// FullName, and a Library that makes points when `libraryPoints` is set.
class IcadApplication : public test::FakeApplication {
 public:
  // An empty version answers with a Failed error, not an empty value. The Library member is served
  // only when libraryPoints is set; otherwise it falls through to the base fake, so a test can
  // choose whether the library route exists.
  LinkResult Get(const QString& member, const VariantList& args) override {
    if (SameName(member, "Version"))
      return version.isEmpty() ? LinkResult::Error(LinkError::Failed, "no version")
                               : LinkResult::Value(version);
    if (SameName(member, "FullName")) return LinkResult::Value(fullName);
    if (SameName(member, "Library") && libraryPoints) return LinkResult::Value(Reference(library));
    return FakeApplication::Get(member, args);
  }
  QString version;
  QString fullName;
  bool libraryPoints = false;
  // A single PointMaker shared by the Library member and, in the table test, by the document's
  // part, so both routes reach the same object.
  std::shared_ptr<ServedObject> library = std::make_shared<PointMaker>();

 private:
  class PointMaker : public ServedObject {
    LinkResult Call(const QString& member, const VariantList& args) override {
      // Both point-making calls return a point whose third value is the number of arguments
      // passed, so a caller's argument count stays visible in the result.
      if (SameName(member, "CreatePoint") || SameName(member, "PolarPoint"))
        return LinkResult::Value(PointVariant(0, 0, args.size()));
      return ServedObject::Call(member, args);
    }
  };
};

// MicroStation V7: the open design file's name through MbeDgnInfo.
class Ustn7Application : public test::FakeApplication {
 public:
  LinkResult Get(const QString& member, const VariantList& args) override {
    // The info object is a field, so every query returns the same DgnInfo, and that object always
    // reports one fixed design file name.
    if (SameName(member, "MbeDgnInfo")) return LinkResult::Value(Reference(info_));
    return FakeApplication::Get(member, args);
  }

 private:
  class DgnInfo : public ServedObject {
    LinkResult Get(const QString& member, const VariantList& args) override {
      if (SameName(member, "dgnFileName")) return LinkResult::Value("plan.dgn");
      return ServedObject::Get(member, args);
    }
  };
  std::shared_ptr<ServedObject> info_ = std::make_shared<DgnInfo>();
};

// A DesignCAD document whose DrawingBoundingBox takes `coordinates` values a
// corner.
class BoundingBoxDocument : public test::FakeDocument {
 public:
  explicit BoundingBoxDocument(int coordinates) : coordinates_(coordinates) {}
  // The bounding-box call succeeds only when it gets two corners of coordinates_ values each. With
  // 2, four arguments succeed; with 3, six are needed. Any other count gives BadArgs, which shows
  // which call form the link chose.
  LinkResult Call(const QString& member, const VariantList& args) override {
    if (SameName(member, "DrawingBoundingBox"))
      return args.size() == 2 * coordinates_ ? LinkResult::Value()
                                             : LinkResult::Error(LinkError::BadArgs);
    return FakeDocument::Call(member, args);
  }

 private:
  int coordinates_;
};

class CadLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { test::UseFreshRuntimeFolder(); }
  // Built once and then reused. Tests set link_ to nullptr to get a fresh CadLink over the same
  // fakes. The DDE factory captures the shared book, so every client it creates records into the
  // same connects, executed and services. The wait hook records each pause and runs whileWaiting_,
  // which is how a test makes the CAD program act during a wait.
  CadLink& Link() {
    if (!link_) {
      CadLinkServices services;
      services.automation = &automation_;
      services.makeDdeClient = [book = dde_] { return std::make_unique<FakeDdeClient>(book); };
      services.desktop = &desktop_;
      services.linkDialogs = &dialogs_;
      services.userDialogs = &questions_;
      services.applicationTitle = "Velmora v1.3.8";
      services.wait = [this](int ms) {
        waits_.push_back(ms);
        if (whileWaiting_) whileWaiting_();
      };
      link_ = std::make_unique<CadLink>(services);
    }
    return *link_;
  }
  // Registers a fresh fake program as the active object for progId and returns it, so the test can
  // adjust its application before the link looks it up.
  std::shared_ptr<FakeProgram> Run(const QString& progId) {
    auto program = std::make_shared<FakeProgram>();
    automation_.SetActive(progId, program);
    return program;
  }
  // The first ProgID asked for of each platform probe, in order.
  std::vector<QString> Asked() const { return automation_.Lookups(); }

  // The services hold &automation_. Assigning a new InProcessAutomation in a loop therefore
  // changes what the next link sees without invalidating that pointer.
  InProcessAutomation automation_{50};
  std::shared_ptr<FakeDdeClient::Book> dde_ = std::make_shared<FakeDdeClient::Book>();
  test::FakeDesktop desktop_;
  test::ScriptedLinkDialogs dialogs_;
  // Every question the link asks the user is answered Yes unless a test scripts otherwise.
  ScriptedDialogs questions_{DialogAnswer::Yes};
  std::unique_ptr<CadLink> link_;
  std::vector<int> waits_;
  std::function<void()> whileWaiting_;  // what the CAD program does meanwhile
};

// The link server: the CAD programs registered with it, by index.
class LinkServerProgram : public ServedProgram {
 public:
  struct Item {
    int code;
    double version;
    std::shared_ptr<ServedObject> application;
  };
  class Server : public ServedObject {
   public:
    LinkResult Get(const QString& member, const VariantList& args) override {
      if (SameName(member, "CadAppCount")) return LinkResult::Value(static_cast<int>(items.size()));
      // A missing or non-integer first argument becomes -1 and is rejected along with out-of-range
      // indexes. With one registered item, index 0 is served and index 1 gives BadArgs.
      const qsizetype i = args.isEmpty() ? -1 : args[0].ToInteger(-1);
      if (i < 0 || i >= static_cast<qsizetype>(items.size()))
        return LinkResult::Error(LinkError::BadArgs, "index");
      const Item& item = items[static_cast<size_t>(i)];
      if (SameName(member, "CadAppItemType")) return LinkResult::Value(item.code);
      if (SameName(member, "CadAppItemVer")) return LinkResult::Value(item.version);
      if (SameName(member, "CadAppItemIUnk")) return LinkResult::Value(Reference(item.application));
      return ServedObject::Get(member, args);
    }
    std::vector<Item> items;
  };
  // The program's application object is the server itself, so the link queries the item list
  // directly.
  std::shared_ptr<ServedObject> Application() override { return server; }
  std::shared_ptr<Server> server = std::make_shared<Server>();
};

TEST_F(CadLinkTest, NothingRunningProbesEveryPreferredPlatformThenShowsTheRunError) {
  // With no program, DDE service or window, detection runs through all preferred platforms and
  // ends with platform 0, the generic name and a closed connection.
  CadLink& link = Link();
  link.EnsureCadLink();
  EXPECT_EQ(link.platform, 0);
  EXPECT_EQ(link.cadName, "CAD");
  EXPECT_FALSE(link.connectionOpen);
  // Progress starts at 0 and ends at 99. Tick 9 carries the detection label and tick 10 the first
  // probe label, which pins down the split between progress ticks and probe ticks.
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
  // The first lookup is the active-object query for the V8 ProgID, and the first DDE connect
  // targets the Ustn service with the keyin topic.
  EXPECT_EQ(asked.front(), "active:MicroStationDGN.Application");
  EXPECT_NE(std::find(asked.begin(), asked.end(), "active:DesignCADExpress.Application"),
            asked.end());
  EXPECT_EQ(dde_->connects.front(), "Ustn|keyin");
}

TEST_F(CadLinkTest, DetectionFindsAutoCadAndLeavesTheConnectionClosed) {
  // Only the Bricscad ProgID is active, so detection settles on platform 12 under that name and
  // reads the drawing name from the fake document.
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
  // A second open while one is already open returns false. Only the call that returned true should
  // close, and closing drops the application object.
  EXPECT_FALSE(link.OpenCadConnection());
  EXPECT_TRUE(link.doc.IsObject() && link.space.IsObject() && link.utility.IsObject());
  link.CloseCadConnection();
  EXPECT_FALSE(link.app.IsObject());
}

TEST_F(CadLinkTest, AutoCadFallsBackToDdeAndRemembersTheService) {
  // No automation object is registered, so platform 12 can only be reached through DDE. The one
  // service that answers is found after ten connection attempts, and its index, 10, is remembered.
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
  // Reopening uses the remembered service directly: exactly one connect, on the SYSTEM topic.
  EXPECT_TRUE(link.OpenCadConnection());
  EXPECT_TRUE(link.linkAlive);
  EXPECT_EQ(dde_->connects, std::vector<QString>{"AutoCAD.R20.DDE|SYSTEM"});
}

TEST_F(CadLinkTest, TheLtServiceGivesItsVersionCodeAndDdeFailureShowsTheRunError) {
  dde_->services = {"AutoCAD LT.DDE"};
  CadLink& link = Link();
  link.platform = 11;
  // Writing useaxauto as "0" in the registry pushes the link straight to DDE for platform 11. The
  // LT service then yields version code 122 and a cancel prefix that sends a command and a
  // carriage return.
  WriteRegistryString(RegistryRoot::CurrentUser, "SOFTWARE\\Zelmat\\Kadrix\\ACAD", "useaxauto", "0");
  EXPECT_TRUE(link.InitCadLink());
  EXPECT_EQ(link.versionCode, 122);
  EXPECT_EQ(link.cancelPrefix, "(command)\r");
  link.CloseCadConnection();
  dde_->services.clear();
  // With no DDE service left the reopen fails, yet connectionOpen stays true so a later close
  // still releases the conversation, and exactly one run error is shown.
  link.ReopenCadConnection();
  EXPECT_FALSE(link.linkAlive);
  EXPECT_TRUE(link.connectionOpen);  // so that closing frees the conversation
  EXPECT_EQ(dialogs_.runErrors.size(), 1u);
  WriteRegistryString(RegistryRoot::CurrentUser, "SOFTWARE\\Zelmat\\Kadrix\\ACAD", "useaxauto", "");
}

TEST_F(CadLinkTest, MicroStationWithoutADesignFileCountsAsNoApplication) {
  auto ustn = Run("MicroStationDGN.Application");
  // The V8 program is active but reports no design file. Initialisation fails and attaching
  // reports kAttachNoApplication rather than a working link.
  ustn->application->hasDesignFile = false;
  CadLink& link = Link();
  link.platform = 2;
  link.interactive = false;
  EXPECT_FALSE(link.InitCadLink());
  EXPECT_EQ(link.AttachAutomationObjects(), kAttachNoApplication);
  // Once a design file exists, opening succeeds on the same link without running initialisation
  // again, and no run error is shown.
  ustn->application->hasDesignFile = true;
  EXPECT_TRUE(link.OpenCadConnection());
  EXPECT_TRUE(link.linkAlive);
  EXPECT_TRUE(dialogs_.runErrors.empty());
}

TEST_F(CadLinkTest, IntelliCadFallbackMayTurnOutToBeZwCadPlus) {
  // Platform 21 asks for the ICAD ProgID first and then the ZWCAD one. Finding only the ZwCAD+
  // ProgID switches the platform to 12.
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

TEST_F(CadLinkTest, IntelliCadProductIsIdentifiedAndItsPointObjectsProbed) {
  struct Case {
    const char* name;
    const char* version;
    bool libraryPoints;
    const char* cadName;
    int platform;
    int versionCode;
    int collectionBase;
    bool vba;
  };
  // Only the last case matches the installed VBA project file, so only it turns on useVbaMacro and
  // preferVbaMacro and gets a project path.
  const test::InstalledKadrixFiles installed({"Kadrix_1_proge2013_2.vbi"});
  const Case cases[] = {
      // ZwCAD 2009 has no VBA project of the link.
      {"ZWCAD 2009", "2009.5", false, "ZwCAD", 21, 214, 0, false},
      {"ZWCAD", "", false, "ZwCAD", 21, 216, 1, false},  // an unreadable version: ZwCAD 2017
      {"ZWCAD+", "18.1", false, "ZwCAD+", 12, 0, 1, false},
      {"progeCAD 2013 Professional", "13.0", true, "progeCAD", 21, 233, 1, true},
  };
  // Each case replaces the active ICAD program and resets link_, so detection state from one case
  // cannot leak into the next.
  for (const Case& c : cases) {
    auto program = Run("ICAD.Application");
    auto application = std::make_shared<IcadApplication>();
    application->productName = c.name;
    application->version = c.version;
    application->libraryPoints = c.libraryPoints;
    application->document->part = application->library;  // the Utility makes polar points
    program->application = application;
    link_ = nullptr;
    CadLink& link = Link();
    link.platform = 21;
    EXPECT_TRUE(link.InitCadLink()) << c.name;
    EXPECT_EQ(link.cadName, c.cadName) << c.name;
    EXPECT_EQ(link.platform, c.platform) << c.name;
    EXPECT_EQ(link.versionCode, c.versionCode) << c.name;
    EXPECT_EQ(link.collectionBase, c.collectionBase) << c.name;
    EXPECT_EQ(link.libraryPoints, c.libraryPoints) << c.name;
    // No program file exists for these fakes, so the file-date check behind modernIcadEngine never
    // turns it on.
    EXPECT_FALSE(link.modernIcadEngine) << c.name;  // no program file
    EXPECT_EQ(link.settings.useVbaMacro, c.vba) << c.name;
    EXPECT_EQ(link.Exchange().vbaProjectPath.isEmpty(), !c.vba) << c.name;
    EXPECT_EQ(link.settings.preferVbaMacro, c.vba) << c.name;
  }
}

TEST_F(CadLinkTest, IntelliCadExecutableNewerThanMarch2016RunsTheModernEngine) {
  // Each pass writes an empty program file in the fresh runtime folder with a chosen modification
  // time, then starts a new link. Only the later of the two dates sets modernIcadEngine.
  const QString folder = test::UseFreshRuntimeFolder();
  auto program = Run("ICAD.Application");
  auto application = std::make_shared<IcadApplication>();
  application->productName = "IntelliCAD";
  application->version = "8.1";
  program->application = application;
  for (const auto& [modified, modern] :
       {std::pair{QDate(2016, 3, 2), true}, std::pair{QDate(2016, 2, 28), false}}) {
    application->fullName = folder + "/icad.exe";
    QFile file(application->fullName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.setFileTime(QDateTime(modified, QTime(12, 0)), QFileDevice::FileModificationTime));
    file.close();
    link_ = nullptr;
    CadLink& link = Link();
    link.platform = 21;
    ASSERT_TRUE(link.InitCadLink());
    EXPECT_EQ(link.modernIcadEngine, modern) << modified.toString().toStdString();
  }
}

TEST_F(CadLinkTest, DesignCadExpressFirstThenTheFullProductAndItsPointForm) {
  auto full = Run("DesignCAD.Application");
  // Only the full product is active. Its bounding box accepts four arguments, so the link settles
  // on planar calls with version code 0.
  full->application->document = std::make_shared<BoundingBoxDocument>(2);
  CadLink& link = Link();
  link.platform = 41;
  EXPECT_TRUE(link.InitCadLink());
  EXPECT_EQ(link.versionCode, 0);
  EXPECT_TRUE(link.dcadPlanarCalls);
  // The first lookup goes to the Express ProgID, and its failure shows no dialog.
  EXPECT_TRUE(dialogs_.runErrors.empty());  // the Express attempt is quiet
  const auto asked = Asked();
  EXPECT_EQ(asked.front(), "active:DesignCADExpress.Application");
  link.CloseCadConnection();

  // With the Express program active as well, it wins, gives version code 411, and its document
  // accepts six arguments, so planar calls are off.
  Run("DesignCADExpress.Application")->application->document =
      std::make_shared<BoundingBoxDocument>(3);
  link_ = nullptr;
  CadLink& express = Link();
  express.platform = 41;
  EXPECT_TRUE(express.InitCadLink());
  EXPECT_EQ(express.versionCode, 411);
  EXPECT_FALSE(express.dcadPlanarCalls);  // DrawingBoundingBox took three coordinates a corner
}

TEST_F(CadLinkTest, MicroStationProbesChooseTheVersionAndTheRoute) {
  struct Case {
    const char* what;
    int platform;
    bool detecting;
    std::vector<QString> active;
    std::vector<QString> creatable;
    bool ddeAnswers;
    const char* versionText;  // what the version query macro answers
    int chosenPlatform;
    int versionCode;
    bool ole;
    bool alive;
  };
  const QString v7 = "MicroStation.Application";
  const QString v8 = "MicroStationDGN.Application";
  // Each row gives the starting platform, whether detection is running, which ProgIDs are active
  // or only creatable, whether the Ustn DDE service answers, and the version text. For example,
  // row 4 starts at platform 2 while detecting, with only V7 active and DDE answering "07.01": it
  // switches to platform 1 and succeeds. The same setup without detecting stays on 2 and fails.
  const Case cases[] = {
      {"V8 answers", 2, false, {v8}, {}, false, "", 2, 0, true, true},
      {"V8 on DDE, created", 2, false, {}, {v8}, true, "Version 08.11.09.578", 2, 0, true, true},
      {"V8 on DDE only", 2, false, {}, {}, true, "Wersja 08.05", 2, 0, false, true},
      {"V7 behind DDE, detecting", 2, true, {v7}, {}, true, "07.01", 1, 0, true, true},
      {"V7 behind DDE, not detecting", 2, false, {v7}, {}, true, "07.01", 2, 0, true, false},
      {"XM without DDE", 2, false, {}, {v8}, false, "", 2, 201, true, true},
      {"V7 turns out V8", 1, true, {v7, v8}, {}, false, "08.11", 2, 0, true, true},
      {"V7 on DDE only", 1, false, {}, {}, true, "07.02.01", 1, 0, false, true},
      {"V7-first, V8 on DDE, detecting", 1, true, {}, {v8}, true, "08.11", 2, 0, true, true},
      {"V7-first, XM when detecting", 1, true, {}, {v8}, false, "", 2, 201, true, true},
      {"V7-first, nothing", 1, false, {}, {v8}, false, "", 1, 0, false, false},
  };
  // The MstnTop window is present throughout, because the OLE probes require it.
  desktop_.windows = {{5, "MicroStation", "MstnTop", true}};
  for (const Case& c : cases) {
    // Resetting automation_ clears the active objects and creators left by the previous row.
    automation_ = InProcessAutomation(50);
    for (const QString& progId : c.active)
      if (progId == v7)
        Run(progId)->application = std::make_shared<Ustn7Application>();
      else
        Run(progId);
    for (const QString& progId : c.creatable)
      automation_.SetCreator(progId, [] { return std::make_shared<FakeProgram>(); });
    dde_->services = c.ddeAnswers ? std::vector<QString>{"Ustn"} : std::vector<QString>{};
    link_ = nullptr;
    CadLink& link = Link();
    // The version query is stubbed per row, so no real macro runs. It captures the row by
    // reference, which is safe because the link is rebuilt before the row changes.
    link.microStationVersionQuery = [&c] { return QString(c.versionText); };
    link.platform = c.platform;
    link.detecting = c.detecting;
    link.interactive = false;
    EXPECT_EQ(link.InitCadLink(), c.alive) << c.what;
    EXPECT_EQ(link.platform, c.chosenPlatform) << c.what;
    EXPECT_EQ(link.versionCode, c.versionCode) << c.what;
    EXPECT_EQ(link.settings.useAxAuto, c.ole) << c.what;
  }
  EXPECT_TRUE(dialogs_.runErrors.empty());
}

TEST_F(CadLinkTest, MicroStationProbesNeedItsWindowAndTheVersionIsReadFromItsText) {
  CadLink& link = Link();
  link.platform = 2;
  link.interactive = false;
  EXPECT_FALSE(link.InitCadLink());
  // With no MstnTop window the OLE attempt for V8 is never logged, even though no program is
  // registered either.
  EXPECT_FALSE(link.LogLines().contains("Próbuję ole dla Ustn v8"));  // no "MstnTop" window

  auto ustn = Run("MicroStationDGN.Application");
  ustn->application->hasDesignFile = true;
  desktop_.windows = {{5, "MicroStation", "MstnTop", true}};
  EXPECT_TRUE(link.InitCadLink());
  EXPECT_TRUE(link.LogLines().contains("Próbuję ole dla Ustn v8"));
  EXPECT_DOUBLE_EQ(link.cadVersionNumber, kVersionNotAvailable);  // the fake has no Version

  struct VersionCase {
    const char* text;
    double version;
  };
  for (const VersionCase& c : {VersionCase{"Version 08.11.09.578", 8.1109578},
                               VersionCase{"Wersja 08.05.02.35", 8.050235},
                               VersionCase{"x64 Version 10.00.00.25", 10.000025},
                               VersionCase{"07.01", 7.01}, VersionCase{"8", 0},
                               VersionCase{"", 0}})
    EXPECT_DOUBLE_EQ(ParseCadVersionText(c.text), c.version) << c.text;
}

TEST_F(CadLinkTest, AfterAFruitlessDetectionTheCadWindowRegistersWithTheLinkServer) {
  struct Case {
    const char* what;
    DesktopWindow window;
    bool serverRuns;
    const char* registration;  // the LISP the load command loads; empty: nothing typed
    int platform;
  };
  // In each row detection finds nothing. If the link server runs and a CAD window is on the
  // desktop, the link types a load command for a generated LISP file into that window. The file
  // passes the window's platform code to the registration call.
  const Case cases[] = {
      {"AutoCAD", {8, "AutoCAD 2024 - [plan.dwg]", "Acad", true}, true,
       "(vlax-get-Acad-Object) 0 12)", 12},
      {"IntelliCAD", {8, "Zwykły CAD", "IntelliCADApplicationWindow", true}, true,
       "(vlax-get-Acad-Object) 0 21)", 21},
      // (a Bricscad window without one is an AutoLISP program of Linux: LispOnlyProgramTest)
      {"no link server", {8, "AutoCAD 2024 - [plan.dwg]", "Acad", true}, false, "", 0},
      {"progeCAD without its loader", {8, "progeCAD 2011 Professional", "Icad", true}, true, "", 0},
      {"no CAD window", {8, "Velmora v1.3.8", "Velmora", true}, true, "", 0},
  };
  for (const Case& c : cases) {
    automation_ = InProcessAutomation(50);
    auto linkServer = std::make_shared<LinkServerProgram>();
    if (c.serverRuns) automation_.SetActive("KadrixSvr.DcApplication", linkServer);
    desktop_.windows = {c.window};
    desktop_.typed.clear();
    dialogs_.runErrors.clear();
    QString loaded;
    // Runs during the link's pause. It reads the file named in the first typed command, then
    // registers one item with the server, as the CAD program would after loading it.
    whileWaiting_ = [&] {
      // The CAD program loads the file named in the typed command.
      ASSERT_FALSE(desktop_.typed.empty());
      const QString typed = desktop_.typed.front();
      const qsizetype open = typed.indexOf('"');
      // The path is the text between the first and the last double quote. For 8:(load"x.lsp")\r it
      // takes x.lsp.
      QFile file(typed.mid(open + 1, typed.lastIndexOf('"') - open - 1));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << typed.toStdString();
      loaded = QString::fromUtf8(file.readAll());
      // The registered version 24.4 is expected back as version code 24, the integer part.
      linkServer->server->items.push_back({c.platform, 24.4, std::make_shared<test::FakeApplication>()});
    };
    link_ = nullptr;
    CadLink& link = Link();
    link.EnsureCadLink();
    EXPECT_EQ(link.platform, c.platform) << c.what;
    // Without a server, a loader or a CAD window, nothing is typed and the run error is shown
    // once.
    if (c.registration[0] == 0) {
      EXPECT_TRUE(desktop_.typed.empty()) << c.what;
      EXPECT_EQ(dialogs_.runErrors.size(), 1u) << c.what;
      continue;
    }
    EXPECT_TRUE(loaded.startsWith("(vl-load-com)") && loaded.contains(c.registration))
        << c.what << ": " << loaded.toStdString();
    ASSERT_EQ(desktop_.typed.size(), 1u) << c.what;
    // The typed text is addressed to window 8, the CAD window's id, followed by a colon.
    EXPECT_TRUE(desktop_.typed[0].startsWith("8:(load\"")) << c.what;
    EXPECT_TRUE(desktop_.typed[0].endsWith(".lsp\")\r")) << c.what;
    EXPECT_EQ(waits_.back(), 1500);
    EXPECT_TRUE(link.connectedThroughServer) << c.what;
    EXPECT_EQ(link.versionCode, 24) << c.what;
    EXPECT_TRUE(dialogs_.runErrors.empty()) << c.what;
    EXPECT_FALSE(link.connectionOpen) << c.what;
    ASSERT_TRUE(link.OpenCadConnection()) << c.what;
    EXPECT_TRUE(link.linkAlive && link.doc.IsObject()) << c.what;
    link.CloseCadConnection();
  }
}

TEST_F(CadLinkTest, AutoCadFoundOnDdeRegistersItselfAndIsThenUsedThroughOle) {
  dde_->services = {"AutoCAD.R20.DDE"};
  auto linkServer = std::make_shared<LinkServerProgram>();
  automation_.SetActive("KadrixSvr.DcApplication", linkServer);
  auto acad = std::make_shared<test::FakeApplication>();
  // The registration happens only during the single wait, which lasts 3000 ms here, unlike the
  // 1500 ms pause after typing into a window.
  whileWaiting_ = [&] { linkServer->server->items.push_back({12, 20.1, acad}); };
  CadLink& link = Link();
  link.EnsureCadLink();
  EXPECT_EQ(link.platform, 12);
  EXPECT_TRUE(link.connectedThroughServer);
  EXPECT_TRUE(link.settings.useAxAuto);
  EXPECT_EQ(link.versionCode, 20);
  EXPECT_EQ(waits_, std::vector<int>{3000});
  ASSERT_EQ(dde_->executed.size(), 1u);
  // The registration LISP for platform 12 is executed once over DDE. After that the link switches
  // to OLE through the server and sends one _CMDACTIVE check to the document.
  EXPECT_EQ(dde_->executed[0], RegistrationLisp(12) + "\r");
  EXPECT_EQ(acad->document->commands, std::vector<QString>{"_CMDACTIVE\r"});
  EXPECT_FALSE(link.connectionOpen);

  // Without a link server AutoCAD stays on DDE.
  automation_ = InProcessAutomation(50);
  waits_.clear();
  link_ = nullptr;
  CadLink& ddeOnly = Link();
  ddeOnly.EnsureCadLink();
  EXPECT_EQ(ddeOnly.platform, 12);
  EXPECT_FALSE(ddeOnly.connectedThroughServer);
  EXPECT_FALSE(ddeOnly.settings.useAxAuto);
  EXPECT_TRUE(waits_.empty());
}

TEST_F(CadLinkTest, CommandLinePresetsThePlatformAndTheSwitchesApplyAfterTheFirstConnection) {
  const test::InstalledKadrixFiles installed({"Kadrix_1_2.dvb"});
  Run("AutoCad.Application");
  CadLink& link = Link();
  // /cad:12 presets the platform, so no detection ticks appear. The other two switches leave OLE
  // and the VBA macro off, while preferVbaMacro remains on.
  link.ApplyCadCommandLine({"/cad:12", "/cadddde", "/cadnousevba"});
  EXPECT_EQ(link.platform, 12);
  EXPECT_TRUE(link.LogLines().contains("OLE włączone"));
  EXPECT_FALSE(link.connectionOpen);
  EXPECT_FALSE(link.settings.useAxAuto);
  EXPECT_FALSE(link.settings.useVbaMacro);
  EXPECT_TRUE(link.settings.preferVbaMacro);
  EXPECT_TRUE(dialogs_.ticks.empty());  // no detection

  // The comma expression first drops the old link and then builds a new one.
  CadLink& again = *(link_ = nullptr, &Link());
  // A non-numeric platform leaves platform 0 and writes nothing to the log, including for the
  // switch that follows.
  again.ApplyCadCommandLine({"/cad:abc", "/cadddde"});
  EXPECT_EQ(again.platform, 0);
  EXPECT_TRUE(again.LogLines().isEmpty());
}

TEST_F(CadLinkTest, InterruptedDetectionLetsTheUserChoose) {
  Run("TurboCAD.Application");
  // Detection is interrupted after three ticks. The user is then offered the preferred codes
  // followed by 70, and picks 31.
  dialogs_.interruptAfterTicks = 3;
  dialogs_.platformChoice = 31;
  CadLink& link = Link();
  link.EnsureCadLink();
  EXPECT_EQ(link.platform, 31);
  ASSERT_EQ(dialogs_.selectionsOffered.size(), 1u);
  EXPECT_EQ(dialogs_.selectionsOffered[0], (std::vector<int>{2, 1, 21, 12, 11, 41, 31, 60, 70}));
  EXPECT_TRUE(link.LogLines().contains("Początkowe podłączanie CAD zakończono sukcesem"));
}

TEST_F(CadLinkTest, TheCadWindowComesToTheFront) {
  auto acad = Run("AutoCad.Application");
  desktop_.windows = {{7, "Velmora v1.3.8", "Velmora", true},
                      {8, "AutoCAD 2024 - plan.dwg", "Acad", true},
                      {9, "TurboCAD Pro", "TCW", false}};
  CadLink& link = Link();
  link.platform = 12;
  // The window handle reported by the application is tried first and activates window 8.
  acad->application->hwnd = 8;
  EXPECT_TRUE(link.ActivateCadWindow());
  // With no handle, the caption "AutoCAD 2024" is enough to find the same window 8 by its title.
  acad->application->hwnd = 0;
  acad->application->caption = "AutoCAD 2024";
  EXPECT_TRUE(link.ActivateCadWindow());
  // Platform 31 finds window 9 by its class. Platform 41 has no matching window and returns false,
  // so exactly three activations are recorded.
  link.platform = 31;
  EXPECT_TRUE(link.ActivateCadWindow());
  link.platform = 41;
  EXPECT_FALSE(link.ActivateCadWindow());
  EXPECT_EQ(desktop_.activated, (std::vector<WindowId>{8, 8, 9}));
  EXPECT_FALSE(link.connectionOpen);
}

}  // namespace
}  // namespace velmora::cadlink
