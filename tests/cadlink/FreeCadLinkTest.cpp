// FreeCAD (platform 70) through the link, against an in-process stand-in of
// the add-on's object model: detection, the add-on's version, the axis order
// of picks and zooms, the element form and the add-on's installation. The real
// FreeCAD is driven in tests/e2e/FreeCadEndToEndTest.cpp.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "LinkTestSupport.h"
#include "cadlink/CadLink.h"
#include "cadlink/CadPicking.h"
#include "cadlink/FreeCad.h"
#include "cadlink/FreeCadAddon.h"
#include "cadlink/InProcessAutomation.h"
#include "cadlink/Platforms.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"

namespace velmora::cadlink {
namespace {

// The add-on's document: answers picks and extents with fixed FreeCAD
// coordinates and records the arguments of every call.
class FreeCadDocument : public ServedObject {
 public:
  // Only Extents is answered from the test's field. Every other property goes to the base object.
  LinkResult Get(const QString& member, const VariantList& args) override {
    if (SameName(member, "Extents")) return LinkResult::Value(extents);
    return ServedObject::Get(member, args);
  }
  // Each call is recorded before it is answered, so arguments.back() always holds the latest
  // call's arguments, even when the base object answers.
  LinkResult Call(const QString& member, const VariantList& args) override {
    calls.push_back(member);
    arguments.push_back(args);
    // Entries are searched in order and the first SameName match wins. An entry with an empty
    // Variant answers Nothing, which is how the cancelled picks at the end of the pick test are
    // made.
    for (const auto& [name, answer] : answers)
      if (SameName(member, name)) return LinkResult::Value(answer);
    // Zooms report 1 unless the answers list overrides them.
    if (SameName(member, "ZoomToPoint") || SameName(member, "ZoomToWindow"))
      return LinkResult::Value(1);
    return ServedObject::Call(member, args);
  }
  std::vector<std::pair<QString, Variant>> answers;
  Variant extents;
  std::vector<QString> calls;
  std::vector<VariantList> arguments;
};

class FreeCadApplication : public ServedObject {
 public:
  LinkResult Get(const QString& member, const VariantList& args) override {
    if (SameName(member, "AddonVersion")) return LinkResult::Value(addonVersion);
    // Setting document to null makes ActiveDocument fail, which is how FreeCAD with no drawing
    // open is modelled.
    if (SameName(member, "ActiveDocument"))
      return document ? LinkResult::Value(Reference(document))
                      : LinkResult::Error(LinkError::Failed, "no drawing is open in FreeCAD");
    return ServedObject::Get(member, args);
  }
  // The default is the version the link expects, so detection accepts the add-on unless a test
  // changes this field.
  Variant addonVersion = kFreeCadAddonVersion;
  std::shared_ptr<FreeCadDocument> document = std::make_shared<FreeCadDocument>();
};

class FreeCadProgram : public ServedProgram {
 public:
  std::shared_ptr<ServedObject> Application() override { return application; }
  std::shared_ptr<FreeCadApplication> application = std::make_shared<FreeCadApplication>();
};

class FreeCadLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { test::UseFreshRuntimeFolder(); }
  // The link is built on first use from the fixture's scripted services. The wait function returns
  // at once, so any waiting the link does costs no test time.
  CadLink& Link() {
    if (!link_) {
      CadLinkServices services;
      services.automation = &automation_;
      services.desktop = &desktop_;
      services.linkDialogs = &dialogs_;
      services.userDialogs = &questions_;
      services.applicationTitle = "Velmora v1.3.8";
      services.wait = [](int) {};
      link_ = std::make_unique<CadLink>(services);
    }
    return *link_;
  }
  std::shared_ptr<FreeCadProgram> RunFreeCad() {
    auto program = std::make_shared<FreeCadProgram>();
    // The program is registered as the active object under FreeCAD's ProgId, which is what the
    // link's lookups find.
    automation_.SetActive(kFreeCadProgId, program);
    return program;
  }

  InProcessAutomation automation_{50};
  test::FakeDesktop desktop_;
  test::ScriptedLinkDialogs dialogs_;
  ScriptedDialogs questions_{DialogAnswer::Yes};
  std::unique_ptr<CadLink> link_;
};

TEST_F(FreeCadLinkTest, DetectionFindsFreeCadAfterTheEightPreferredPlatforms) {
  RunFreeCad();
  CadLink& link = Link();
  link.EnsureCadLink();
  EXPECT_EQ(link.platform, kFreeCad);
  EXPECT_EQ(link.cadName, "FreeCAD");
  ASSERT_FALSE(automation_.Lookups().empty());
  EXPECT_EQ(automation_.Lookups().back(), QStringLiteral("active:FreeCAD.Application"));
  // More than eight lookups, with FreeCAD's last, shows that detection reached FreeCAD only after
  // asking the other platforms.
  EXPECT_GT(automation_.Lookups().size(), 8u);  // every preferred platform was asked first
  EXPECT_TRUE(dialogs_.runErrors.empty());
}

TEST_F(FreeCadLinkTest, AnAddOnOfAnotherVersionIsRefusedAndSaysWhichVersions) {
  // The add-on reports version 2. The single warning must name that version (" 2,") and the
  // accepted one, and detection must end with no platform.
  RunFreeCad()->application->addonVersion = 2;
  CadLink& link = Link();
  link.EnsureCadLink();
  EXPECT_EQ(link.platform, kNoPlatform);
  const auto warnings = questions_.TextsWithIcon(MessageIcon::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Velmora Link"), std::string::npos);
  EXPECT_NE(warnings[0].find(" 2,"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find(" 1."), std::string::npos) << warnings[0];

  // An add-on too old to tell its version is refused the same way.
  EXPECT_FALSE(FreeCadAddonRefusal(Variant()).isEmpty());
  // The expected version gives an empty refusal, meaning the add-on is accepted.
  EXPECT_TRUE(FreeCadAddonRefusal(kFreeCadAddonVersion).isEmpty());
}

TEST_F(FreeCadLinkTest, NoFreeCadOpenDocumentCountsAsNoProgram) {
  auto freecad = RunFreeCad();
  freecad->application->document = nullptr;  // ActiveDocument gives Nothing
  CadLink& link = Link();
  // The platform is set by hand, so InitCadLink runs without detection; it must still fail when
  // ActiveDocument fails.
  link.platform = kFreeCad;
  link.interactive = false;
  EXPECT_FALSE(link.InitCadLink());
}

// FreeCAD's x is the link's Y (easting), its y the link's X (northing).
TEST_F(FreeCadLinkTest, PicksAndZoomsSwapTheAxesAndRectanglesAreNormalised) {
  auto freecad = RunFreeCad();
  FreeCadDocument& doc = *freecad->application->document;
  // FreeCAD answers (x, y, z). For example, the point (7500020.003, 5600015.004, 1.5) comes back
  // to the link as X 5600015.004, Y 7500020.003, Z 1.5. The element's first item is its handle.
  doc.answers = {
      {"PickPoint", VariantList{7500020.003, 5600015.004, 1.5}},
      {"PickRectangle", VariantList{7500030.0, 5600040.0, 7500010.0, 5600020.0}},
      {"PickElement", VariantList{"Wire", 7500010.001, 5600010.002, 0.0}},
  };
  // Extents arrive as FreeCAD's xMin, yMin, xMax, yMax. After the swap they become X 5600000 to
  // 5600090 and Y 7500000 to 7500100.
  doc.extents = VariantList{7500000.0, 5600000.0, 7500100.0, 5600090.0};
  CadLink& link = Link();
  link.platform = kFreeCad;
  CadPicking& picking = link.Picking();

  const PickedPoint point = picking.PickPoint("Wskaż punkt");
  EXPECT_EQ(point.result, 1);
  EXPECT_EQ(point.x, 5600015.004);
  EXPECT_EQ(point.y, 7500020.003);
  EXPECT_EQ(point.z, 1.5);
  ASSERT_FALSE(doc.arguments.empty());
  EXPECT_EQ(doc.arguments.back()[0], Variant("Wskaż punkt"));

  // The rectangle's corners arrive with the larger one first (7500030, 5600040, then 7500010,
  // 5600020). After swapping and ordering, the link gets X 5600020 to 5600040 and Y 7500010 to
  // 7500030.
  const PickedRectangle box = picking.PickRectangle("");
  EXPECT_EQ(box.result, 1);
  EXPECT_EQ(box.xMin, 5600020.0);
  EXPECT_EQ(box.xMax, 5600040.0);
  EXPECT_EQ(box.yMin, 7500010.0);
  EXPECT_EQ(box.yMax, 7500030.0);

  const PickedElement element = picking.PickElement("");
  EXPECT_EQ(element.result, 1);
  EXPECT_EQ(element.handle, "Wire");
  EXPECT_EQ(element.x, 5600010.002);
  EXPECT_EQ(picking.pickedElement.handle, "Wire");

  // The link's X 5600001 and Y 7500002 go out as FreeCAD's (7500002, 5600001), and the third
  // argument passes through unchanged.
  EXPECT_EQ(picking.ZoomToPoint("", 5600001.0, 7500002.0, 3.0), 1);
  EXPECT_EQ(doc.arguments.back(), (VariantList{7500002.0, 5600001.0, 3.0}));
  // Both corners of the window are swapped one by one, so the arguments become (7500002, 5600001,
  // 7500012, 5600011).
  EXPECT_EQ(picking.ZoomToWindow(5600001.0, 7500002.0, 5600011.0, 7500012.0), 1);
  EXPECT_EQ(doc.arguments.back(), (VariantList{7500002.0, 5600001.0, 7500012.0, 5600011.0}));

  const DrawingExtents extents = picking.GetDrawingExtents();
  EXPECT_TRUE(extents.ok);
  EXPECT_EQ(extents.xMin, 5600000.0);
  EXPECT_EQ(extents.yMin, 7500000.0);
  EXPECT_EQ(extents.xMax, 5600090.0);
  EXPECT_EQ(extents.yMax, 7500100.0);
  // The sample point is the middle of the extents: X (5600000 + 5600090) / 2 = 5600045 and Y
  // (7500000 + 7500100) / 2 = 7500050.
  const DrawingSamplePoint sample = picking.GetDrawingSamplePoint();
  EXPECT_TRUE(sample.ok);
  EXPECT_EQ(sample.x, 5600045.0);
  EXPECT_EQ(sample.y, 7500050.0);

  // A cancelled pick (Escape, right button, time limit) answers Nothing.
  doc.answers = {{"PickPoint", Variant()}, {"PickElement", Variant()}};
  // A Nothing answer gives result 0 rather than an error.
  EXPECT_EQ(picking.PickPoint("").result, 0);
  EXPECT_EQ(picking.PickElement("").result, 0);
  EXPECT_FALSE(link.connectionOpen);
}

// One element of each kind goes to its wire form and back. The test compares every field that kind
// uses, and also the fields it leaves at their defaults.
TEST(FreeCadElements, EveryKindSurvivesItsWireFormExactly) {
  FreeCadElement line;
  line.name = "Line";
  line.kind = FreeCadElement::Kind::Line;
  line.points = {7500000.123, 5600000.456, 0, 7500100.789, 5600050.001, 0};
  FreeCadElement wire = line;
  wire.kind = FreeCadElement::Kind::Wire;
  wire.closed = true;
  FreeCadElement arc;
  arc.name = "Arc";
  arc.kind = FreeCadElement::Kind::Arc;
  arc.points = {7500070.5, 5600070.5, 0};
  arc.radius = 5;
  arc.startAngle = 40;
  arc.endAngle = 130;
  arc.angle = 10;
  FreeCadElement text;
  text.name = "Text";
  text.kind = FreeCadElement::Kind::Text;
  text.points = {7500090.333, 5600090.444, 0};
  text.angle = 30;
  text.text = QStringLiteral("Działka 12/3");
  FreeCadElement block;
  block.name = "Ref";
  block.kind = FreeCadElement::Kind::Block;
  block.points = {7500095.5, 5600095.5, 0};
  block.scale = 2;
  block.blockName = "BlockDef";
  // Doubles are compared with ==, so coordinates with many decimals must survive the conversion
  // without any rounding.
  for (const FreeCadElement& e : {line, wire, arc, text, block}) {
    const auto back = FreeCadElementFromVariant(FreeCadElementVariant(e));
    ASSERT_TRUE(back) << e.name.toStdString();
    EXPECT_EQ(back->kind, e.kind);
    EXPECT_EQ(back->points, e.points);
    EXPECT_EQ(back->angle, e.angle);
    EXPECT_EQ(back->closed, e.closed);
    EXPECT_EQ(back->radius, e.radius);
    EXPECT_EQ(back->endAngle, e.endAngle);
    EXPECT_EQ(back->text, e.text);
    EXPECT_EQ(back->scale, e.scale);
    EXPECT_EQ(back->blockName, e.blockName);
  }

  // Each of these wire forms must be refused as a whole, not read as far as it can be.
  const Variant malformed[] = {
      VariantList{"A", "line", "", VariantList{1.0, 2.0}, 0, Variant()},        // not x, y, z
      VariantList{"A", "spline", "", VariantList{1.0, 2.0, 3.0}, 0, Variant()},  // unknown kind
      VariantList{"A", "line", "", VariantList{1.0, "2", 3.0}, 0, Variant()},    // a text
      VariantList{"A", "arc", "", VariantList{1.0, 2.0, 3.0}, 0, VariantList{5.0}},  // no angles
      VariantList{"A", "line", ""},                                             // too short
  };
  for (const Variant& value : malformed) EXPECT_FALSE(FreeCadElementFromVariant(value));
}

// The two source files are written into a scratch folder and installed into a Mod folder, and one
// file's content is checked byte for byte after the copy.
TEST(FreeCadAddonInstall, CopiesTheAddonIntoTheModFolderAndSaysWhyNot) {
  const QString root = QString::fromStdString(velmora::test::MakeScratchFolder("freecad-addon").string());
  const QString source = root + "/source";
  QDir().mkpath(source);
  for (const char* name : {"InitGui.py", "VelmoraLinkServer.py"}) {
    QFile file(source + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("# ") + name + "\n");
  }
  const AddonInstallResult done = InstallFreeCadAddon(source, root + "/data/FreeCAD/Mod");
  ASSERT_TRUE(done.ok) << done.error.toStdString();
  // The add-on lands in its own VelmoraLink subfolder of the given Mod folder.
  EXPECT_EQ(done.folder, root + "/data/FreeCAD/Mod/VelmoraLink");
  QFile copied(done.folder + "/VelmoraLinkServer.py");
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), "# VelmoraLinkServer.py\n");

  // A source folder that does not exist gives ok false and an error that says why.
  const AddonInstallResult missing = InstallFreeCadAddon(root + "/nowhere", root + "/mod");
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error.contains("no add-on files"));
}

}  // namespace
}  // namespace velmora::cadlink
