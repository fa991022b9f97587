/*
 * Tests the platform name functions, the reading and writing of link settings, and the search for
 * the link's support files. A memory registry is installed in SetUp and removed in TearDown. Tests
 * put values straight into it under the key paths, then LoadLinkSettings reads them per platform
 * and SaveLinkSettings writes them back. FindKadrixFile is checked against files placed around the
 * program file's path in a scratch folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "LinkTestSupport.h"
#include "cadlink/LinkSettings.h"
#include "cadlink/Platforms.h"
#include "cadlink/SupportFiles.h"
#include "common/ProgramPaths.h"
#include "common/Registry.h"
#include "support/TestFolders.h"

namespace velmora::cadlink {
namespace {

// A registry of the test's own: both roots in memory, the machine root able to
// refuse writes as without administrator rights.
class MemoryRegistry : public Registry {
 public:
  // A value that was never written reads as an empty string.
  std::string ReadString(RegistryRoot root, const std::string& key,
                         const std::string& name) override {
    auto found = values_.find({root, key, name});
    return found == values_.end() ? std::string() : found->second;
  }
  bool WriteString(RegistryRoot root, const std::string& key, const std::string& name,
                   const std::string& text) override {
    // Only the machine root can refuse a write; the user root always accepts one.
    if (root == RegistryRoot::LocalMachine && readOnlyMachine) return false;
    values_[{root, key, name}] = text;
    return true;
  }
  bool readOnlyMachine = false;

 private:
  // The key includes the root, so the same name under both roots is held as two entries.
  std::map<std::tuple<RegistryRoot, std::string, std::string>, std::string> values_;
};

class LinkSettingsTest : public ::testing::Test {
 protected:
  // Removing the registry again in TearDown keeps it out of tests that run later.
  void SetUp() override { SetProgramRegistry(registry_); }
  void TearDown() override { SetProgramRegistry(nullptr); }
  void Put(RegistryRoot root, const std::string& key, const std::string& name,
           const std::string& text) {
    // The write's result is dropped, so with readOnlyMachine set a machine-root Put does nothing.
    registry_->WriteString(root, key, name, text);
  }
  std::shared_ptr<MemoryRegistry> registry_ = std::make_shared<MemoryRegistry>();
  const RegistryRoot hklm = RegistryRoot::LocalMachine;
  const RegistryRoot hkcu = RegistryRoot::CurrentUser;
};

// With code 2, version 201 changes only the key and tab names. Code 50 still has a key but generic
// names, no tab and no support. Code 7 has no key at all.
TEST(Platforms, NamesOfEveryCode) {
  const struct {
    int code, version;
    const char *key, *shortName, *display, *tab;
  } cases[] = {
      {1, 0, "USTN7", "MicroStation", "MicroStation 95/V7/SE/J", "MicroStation 95/SE/V7/J"},
      {2, 0, "USTN", "MicroStation", "MicroStation V8/XM", "MicroStation V8"},
      {2, 201, "USTNXM", "MicroStation", "MicroStation V8/XM", "MicroStation XM"},
      {12, 0, "ACAD", "AutoCAD", "AutoCAD/BricsCAD", "AutoCAD"},
      {60, 0, "CORD", "Corel DRAW", "Corel DRAW", "TurboCAD, CorelDRAW"},
      {70, 0, "FREECAD", "FreeCAD", "FreeCAD", "FreeCAD"},
      {50, 0, "ZMCAD", "CAD", "CAD", ""},
      {7, 0, "", "CAD", "CAD", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlatformKeyName(c.code, c.version), c.key);
    EXPECT_EQ(PlatformShortName(c.code), c.shortName);
    EXPECT_EQ(PlatformDisplayName(c.code), c.display);
    EXPECT_EQ(PlatformTabName(c.code, c.version), c.tab);
  }
  EXPECT_TRUE(IsPlatformSupported(41));
  EXPECT_FALSE(IsPlatformSupported(50));
  EXPECT_FALSE(IsPlatformSupported(0));
}

// With nothing stored the defaults depend on the platform: useAxAuto is false for code 1 and true
// for code 12.
TEST_F(LinkSettingsTest, DefaultsWhenNothingIsStored) {
  const LinkSettings ustn7 = LoadLinkSettings(1, 0);
  EXPECT_FALSE(ustn7.useAxAuto);
  const LinkSettings acad = LoadLinkSettings(12, 0);
  EXPECT_TRUE(acad.useAxAuto);
  EXPECT_TRUE(acad.useVbaMacro && acad.preferVbaMacro && acad.autoDetectPlatform);
  EXPECT_EQ(acad.preferred, (std::array<int, 8>{2, 1, 21, 12, 11, 41, 31, 60}));
  EXPECT_EQ(acad.icadClassString, "ICAD.Application");
}

TEST_F(LinkSettingsTest, UserRootWinsAndABadIntegerEndsTheReading) {
  const std::string acad = "SOFTWARE\\Zelmat\\Kadrix\\ACAD";
  const std::string main = "SOFTWARE\\Zelmat\\Kadrix";
  Put(hklm, acad, "useaxauto", "0");
  Put(hklm, acad, "dcUseVbaMacro", "0");
  Put(hkcu, acad, "useaxauto", "1");
  Put(hkcu, main, "dcPlatform1", "12");
  // Traced: the user's "1" beats the machine's "0" for useaxauto. dcUseVbaMacro exists only in the
  // machine root, so its "0" is used. The user's dcPlatform1 gives 12.
  LinkSettings s = LoadLinkSettings(12, 0);
  EXPECT_TRUE(s.useAxAuto);
  EXPECT_FALSE(s.useVbaMacro);
  EXPECT_EQ(s.preferred[0], 12);

  // "dcPlatform2" is no number in the machine root: the values before it stay,
  // the rest and the whole user root keep their defaults.
  Put(hklm, main, "dcPlatform1", "41");
  Put(hklm, main, "dcPlatform2", "x");
  Put(hklm, main, "dcPlatform3", "60");
  // Traced: machine dcPlatform1 "41" is kept, "x" stops the reading, and entries 1 and 2 keep
  // their defaults 1 and 21. useAxAuto now comes only from the machine's "0".
  s = LoadLinkSettings(12, 0);
  EXPECT_EQ(s.preferred[0], 41);
  EXPECT_EQ(s.preferred[1], 1);
  EXPECT_EQ(s.preferred[2], 21);
  EXPECT_FALSE(s.useAxAuto);  // the user's "1" was never read
}

// The USTNXM key yields useAxAuto true despite a stored "0", while its other values such as
// dcUseVbaMacro are still read. Platform 0 reads from the main key itself.
TEST_F(LinkSettingsTest, XmKeyIsAlwaysOleAndNoPlatformUsesTheMainKey) {
  Put(hkcu, "SOFTWARE\\Zelmat\\Kadrix\\USTNXM", "useaxauto", "0");
  Put(hkcu, "SOFTWARE\\Zelmat\\Kadrix\\USTNXM", "dcUseVbaMacro", "0");
  const LinkSettings xm = LoadLinkSettings(2, 201);
  EXPECT_TRUE(xm.useAxAuto);
  EXPECT_FALSE(xm.useVbaMacro);
  EXPECT_EQ(PlatformKeyPath(0, 0), "SOFTWARE\\Zelmat\\Kadrix");
  Put(hkcu, "SOFTWARE\\Zelmat\\Kadrix", "dcPreferVbaMacro", "0");
  EXPECT_FALSE(LoadLinkSettings(0, 0).preferVbaMacro);
}

TEST_F(LinkSettingsTest, SaveWritesThePlatformsValuesToBothRootsAndReadsBack) {
  // Machine-root writes fail quietly here, so only the user-root copy is there to be read back.
  registry_->readOnlyMachine = true;  // ignored silently
  LinkSettings s = DefaultLinkSettings(41);
  s.dcadEx17DisableMacros = false;
  s.useVbaMacro = false;  // not a DesignCAD value: not stored
  s.preferred = {41, 2, 1, 21, 12, 11, 31, 60};
  SaveLinkSettings(s, 41, 0);
  const LinkSettings back = LoadLinkSettings(41, 0);
  EXPECT_FALSE(back.dcadEx17DisableMacros);
  // useVbaMacro was not written, so it reads back as its default true.
  EXPECT_TRUE(back.useVbaMacro);
  EXPECT_EQ(back.preferred, s.preferred);
  // dcadEx17DisableMacros is stored under the name "dclock".
  EXPECT_EQ(registry_->ReadString(hkcu, "SOFTWARE\\Zelmat\\Kadrix\\DCAD", "dclock"), "0");
  EXPECT_EQ(registry_->ReadString(hkcu, "SOFTWARE\\Zelmat\\Kadrix\\DCAD", "dcUseVbaMacro"), "");

  registry_->readOnlyMachine = false;
  LinkSettings xm = DefaultLinkSettings(2);
  xm.getComObjMode = 0;
  // The extra argument replaces the Kadrix part of the key path, giving
  // SOFTWARE\Zelmat\Kadrix\Temp\USTNXM.
  SaveLinkSettings(xm, 2, 201, "Kadrix\\Temp");
  EXPECT_EQ(registry_->ReadString(hklm, "SOFTWARE\\Zelmat\\Kadrix\\Temp\\USTNXM", "dcGetComObjMode"),
            "0");
  // useaxauto is not written for the XM key, in line with it being forced on when read.
  EXPECT_EQ(registry_->ReadString(hklm, "SOFTWARE\\Zelmat\\Kadrix\\Temp\\USTNXM", "useaxauto"), "");
  EXPECT_EQ(LoadLinkSettings(2, 201, "Kadrix\\Temp").getComObjMode, 0);
  // The usual key holds nothing, so the default 1 is read there.
  EXPECT_EQ(LoadLinkSettings(2, 201).getComObjMode, 1);
}

// With the program in root/bin, the search prefers bin/Kadrix, then bin, then root/Kadrix. Each
// newly written file overrides the one found before, and nothing found gives an empty string.
TEST(SupportFiles, SearchedInOrderAndEmptyWhenMissing) {
  namespace fs = std::filesystem;
  const fs::path root = velmora::test::MakeScratchFolder("install");
  const fs::path program = root / "bin" / "velmora";
  velmora::test::WriteFile(program, "");
  SetProgramFilePath(program.string());
  EXPECT_EQ(FindKadrixFile("Kadrix_Loader_1.zvb"), "");
  velmora::test::WriteFile(root / "Kadrix" / "Kadrix_Loader_1.zvb", "3");
  EXPECT_EQ(FindKadrixFile("Kadrix_Loader_1.zvb"), (root / "Kadrix" / "Kadrix_Loader_1.zvb").string());
  velmora::test::WriteFile(root / "bin" / "Kadrix_Loader_1.zvb", "2");
  EXPECT_EQ(FindKadrixFile("Kadrix_Loader_1.zvb"), (root / "bin" / "Kadrix_Loader_1.zvb").string());
  velmora::test::WriteFile(root / "bin" / "Kadrix" / "Kadrix_Loader_1.zvb", "1");
  EXPECT_EQ(FindKadrixFile("Kadrix_Loader_1.zvb"),
            (root / "bin" / "Kadrix" / "Kadrix_Loader_1.zvb").string());
  fs::create_directories(root / "bin" / "Kadrix" / "Folder.dvb");
  EXPECT_EQ(FindKadrixFile("Folder.dvb"), "");  // a folder is no file
  // Clearing the program path keeps the scratch install out of later tests.
  SetProgramFilePath("");
}

}  // namespace
}  // namespace velmora::cadlink
