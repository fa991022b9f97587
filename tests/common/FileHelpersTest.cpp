/*
 * Checks the file helpers, the INI-backed registry store, text encoding and the geometry helpers
 * against scratch folders and fixed values. The two whole-file writers, the text helper and
 * IniFile, go through one table of checks: writing through a symbolic link must update the target,
 * keep the link and the target's permissions and leave no extra file beside it, and a read-only
 * file must be refused untouched. The registry checks show that key paths are normalised and
 * matched without letter case, and that a current-user value is read before a local-machine one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/FileHelpers.h"
#include "common/Geometry.h"
#include "common/IniFile.h"
#include "common/Registry.h"
#include "common/SpecialFolders.h"
#include "common/TextEncoding.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::MakeScratchFolder;
using test::ReadFile;
using test::WriteFile;

TEST(CopyFileTo, CopiesOverwritesAndReportsFailure) {
  const auto folder = MakeScratchFolder("copy");
  const auto source = WriteFile(folder / "s.txt", "new");
  const auto target = WriteFile(folder / "t.txt", "old content");
  EXPECT_TRUE(CopyFileTo(source.string(), target.string()));
  EXPECT_EQ(ReadFile(target), "new");
  // Copying a file onto itself succeeds and leaves its content as it was.
  EXPECT_TRUE(CopyFileTo(source.string(), source.string()));  // onto itself: unchanged
  EXPECT_EQ(ReadFile(source), "new");
  EXPECT_FALSE(CopyFileTo((folder / "missing").string(), target.string()));
  EXPECT_FALSE(CopyFileTo(source.string(), (folder / "no" / "dir" / "t").string()));
  // A folder as the source fails.
  EXPECT_FALSE(CopyFileTo(folder.string(), target.string()));  // a folder is not a file
}

TEST(WriteTextFile, WritesTheWholeContentWithoutLineEnd) {
  const auto folder = MakeScratchFolder("write");
  const auto path = WriteFile(folder / "f.txt", "a much longer old content");
  // The shorter new text must fully replace the longer old one, so the file is truncated.
  EXPECT_TRUE(WriteTextFile("abc", path.string()));
  EXPECT_EQ(ReadFile(path), "abc");
  EXPECT_FALSE(WriteTextFile("x", (folder / "no" / "f.txt").string()));
  EXPECT_FALSE(WriteTextFile("x", folder.string()));
  // ReadFileBytes gives the raw content, or an empty optional for a missing file.
  EXPECT_EQ(ReadFileBytes(path.string()), "abc");
  EXPECT_FALSE(ReadFileBytes((folder / "none").string()).has_value());
}

// Both writers that replace a whole file: the text-file helper and the INI
// file behind the settings and the registry store.
const std::vector<std::pair<const char*, std::function<bool(const fs::path&)>>> kFileWriters = {
    {"WriteTextFile", [](const fs::path& p) { return WriteTextFile("[s]\nk=new\n", p.string()); }},
    {"IniFile", [](const fs::path& p) { return IniFile(p.string()).WriteString("s", "k", "new"); }},
};

TEST(FileWriters, KeepALinkAndThePermissionsOfTheFile) {
  for (const auto& [name, write] : kFileWriters) {
    const auto folder = MakeScratchFolder("writers");
    const auto real = WriteFile(folder / "dotfiles" / "real.ini", "[s]\nk=old\n");
    // An owner-only mode lets the check below tell whether the writer kept it or made a new file
    // with default permissions.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    const auto link = folder / "link.ini";
    fs::create_symlink(real, link);
    ASSERT_TRUE(write(link)) << name;
    EXPECT_TRUE(fs::is_symlink(link)) << name;
    EXPECT_EQ(ReadFile(real), "[s]\nk=new\n") << name;
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << name;
    // The target's folder must hold only the target afterwards, so any temporary file used for the
    // write has to be removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(real.parent_path()), fs::directory_iterator()),
              1)
        << name << ": no companion left";
  }
}

TEST(FileWriters, RefuseAReadOnlyFile) {
  // The superuser ignores permission bits, so the write would succeed and the check would prove
  // nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
  for (const auto& [name, write] : kFileWriters) {
    const auto file = WriteFile(MakeScratchFolder("writers") / "frozen.ini", "[s]\nk=old\n");
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_FALSE(write(file)) << name;
    EXPECT_EQ(ReadFile(file), "[s]\nk=old\n") << name;
  }
}

TEST(Registry, UserValueWinsAndKeyPathsAreNormalised) {
  // Leading, trailing and doubled backslashes are removed and a forward slash becomes a backslash.
  EXPECT_EQ(NormalizeRegistryKeyPath("\\SOFTWARE\\\\Zelmat/Kadrix\\"), "SOFTWARE\\Zelmat\\Kadrix");
  const std::string key = "SOFTWARE\\Zelmat\\Kadrix\\RegistryTest";
  EXPECT_EQ(ReadRegistryString(RegistryRoot::CurrentUser, key, "coLog"), "");
  ASSERT_TRUE(WriteRegistryString(RegistryRoot::LocalMachine, key, "a", "machine"));
  ASSERT_TRUE(WriteRegistryString(RegistryRoot::LocalMachine, key, "b", "machine"));
  ASSERT_TRUE(WriteRegistryString(RegistryRoot::CurrentUser, "\\" + key + "\\", "A", "user"));
  // The current-user value, written under "A", wins even when the machine root is asked, and value
  // names ignore case.
  EXPECT_EQ(ReadRegistryString(RegistryRoot::LocalMachine, key, "a"), "user");
  // Where only the machine root holds a value, a current-user read falls back to it.
  EXPECT_EQ(ReadRegistryString(RegistryRoot::CurrentUser, key, "b"), "machine");
  EXPECT_EQ(ReadRegistryString(RegistryRoot::CurrentUser, "software\\zelmat\\kadrix\\registrytest",
                               "a"),
            "user");
  // An empty value name is stored like any other.
  ASSERT_TRUE(WriteRegistryString(RegistryRoot::CurrentUser, key, "", "unnamed"));
  EXPECT_EQ(ReadRegistryString(RegistryRoot::CurrentUser, key, ""), "unnamed");
  // A key path that normalises to nothing cannot be written.
  EXPECT_FALSE(WriteRegistryString(RegistryRoot::CurrentUser, "\\", "a", "x"));
  // Each root keeps its own registry.ini under the Zelmat folder of a different special folder.
  EXPECT_EQ(IniRegistry::FilePath(RegistryRoot::CurrentUser),
            GetSpecialFolder(SpecialFolder::LocalApplicationData) + "/Zelmat/registry.ini");
  EXPECT_EQ(IniRegistry::FilePath(RegistryRoot::LocalMachine),
            GetSpecialFolder(SpecialFolder::CommonApplicationData) + "/Zelmat/registry.ini");
}

TEST(TextEncoding, Utf8CheckAndWindows1250) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"plain", true},        {"zażółć", true},     {"\xC3", false},
      {"\xC0\x80", false},    {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
      {"\xB9\xE6", false},
  };
  // Only the first two strings are valid; the rest are a cut-off lead byte and sequences UTF-8
  // rules forbid.
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
  EXPECT_EQ(DecodeFileText("\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF"), "ĄĆĘŁŃÓŚŹŻ");
  // A UTF-8 byte-order mark is stripped from decoded text.
  EXPECT_EQ(DecodeFileText("\xEF\xBB\xBFzażółć"), "zażółć");
  // Both count characters, not bytes: the four-letter word takes more than four bytes.
  EXPECT_EQ(Utf8Left("żółw", 2), "żó");
  EXPECT_EQ(Utf8Length("żółw"), 4u);
}

TEST(Geometry, Helpers) {
  // A 3-4 step gives 5 in 2D; steps 2, 3 and 6 give the square root of 49, which is 7.
  EXPECT_DOUBLE_EQ(static_cast<double>(Distance2D(1, 1, 4, 5)), 5.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(Distance3D(0, 0, 0, 2, 3, 6)), 7.0);
  EXPECT_DOUBLE_EQ(Distance2DDouble(0, 0, -3, 4), 5.0);
  // Radius 2 at a quarter turn lands on (0, 2) within rounding.
  const auto p = PolarToXY(2, std::acos(-1.0L) / 2);
  EXPECT_NEAR(static_cast<double>(p.x), 0.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(p.y), 2.0, 1e-15);
  // The point (-1, 0) gives pi, so angles are measured from the positive x axis.
  EXPECT_NEAR(static_cast<double>(AngleOf(-1, 0)), 3.14159265358979, 1e-14);
  struct Case {
    bool positive;
    long double value, modulus, expected;
  } cases[] = {{true, 370, 360, 10}, {true, -10, 360, 350}, {false, -10, 360, -10},
               {true, -720, 360, 0}, {true, 5.5, 2, 1.5}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(static_cast<double>(PositiveMod(c.positive, c.value, c.modulus)),
                     static_cast<double>(c.expected));
  std::vector<int> list{1, 2, 3};
  ReverseList(list);
  EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
}

}  // namespace
}  // namespace velmora
