/*
 * Tests the program path helpers and GetSpecialFolder and GetTempDir, which map folder kinds to
 * XDG environment variables, with fallbacks under HOME. ScopedEnv changes one variable for a scope
 * and restores it when destroyed. Several ScopedEnv objects for the same variable are destroyed in
 * reverse order, so the oldest value comes back last.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/ProgramPaths.h"
#include "common/SpecialFolders.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // A null value means the variable is unset. The old value is copied into a string before
    // setenv may change what getenv returned.
    if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (hadOld_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

TEST(ProgramPaths, OverrideAndFolder) {
  SetProgramFilePath("/opt/velmora/bin/velmora.bin");
  EXPECT_EQ(ProgramFilePath(), "/opt/velmora/bin/velmora.bin");
  // The folder is the path without its last part, and the base name drops the extension.
  // ProgramFiles is the parent of the program folder.
  EXPECT_EQ(ProgramFolder(), "/opt/velmora/bin");
  EXPECT_EQ(ProgramBaseName(), "velmora");
  EXPECT_EQ(GetSpecialFolder(SpecialFolder::ProgramFiles), "/opt/velmora");
  SetProgramFilePath("");
  // An empty path brings back the running program's own path.
  EXPECT_FALSE(ProgramFilePath().empty());  // the running test program
}

TEST(SpecialFolders, XdgPlaces) {
  const std::string root = test::SandboxRoot().string();
  ScopedEnv config("XDG_CONFIG_HOME", (root + "/cfg/").c_str());
  ScopedEnv dirs("XDG_CONFIG_DIRS", "/srv/xdg-a:/srv/xdg-b");
  // The trailing slash of XDG_CONFIG_HOME is removed, and ApplicationData and LocalApplicationData
  // both use this variable.
  EXPECT_EQ(GetSpecialFolder(SpecialFolder::ApplicationData), root + "/cfg");
  EXPECT_EQ(GetSpecialFolder(SpecialFolder::LocalApplicationData), root + "/cfg");
  // Only the first entry of XDG_CONFIG_DIRS is used.
  EXPECT_EQ(GetSpecialFolder(SpecialFolder::CommonApplicationData), "/srv/xdg-a");
  // Windows and System have no equivalent here and give an empty string.
  EXPECT_EQ(GetSpecialFolder(SpecialFolder::Windows), "");
  EXPECT_EQ(GetSpecialFolder(SpecialFolder::System), "");
}

TEST(SpecialFolders, FallbacksWithoutXdgVariables) {
  ScopedEnv home("HOME", "/home/someone");
  ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv dirs("XDG_CONFIG_DIRS", nullptr);
  ScopedEnv docs("XDG_DOCUMENTS_DIR", nullptr);
  EXPECT_EQ(GetSpecialFolder(SpecialFolder::LocalApplicationData), "/home/someone/.config");
  EXPECT_EQ(GetSpecialFolder(SpecialFolder::CommonApplicationData), "/etc/xdg");
  EXPECT_EQ(GetSpecialFolder(SpecialFolder::Documents), "/home/someone/Documents");
  ScopedEnv noHome("HOME", nullptr);
  // Without HOME there is no fallback, so the result is empty.
  EXPECT_EQ(GetSpecialFolder(SpecialFolder::LocalApplicationData), "");
}

TEST(SpecialFolders, TempDirHasOneTrailingSlash) {
  {
    ScopedEnv tmp("TMPDIR", "/var/tmp/x");
    // Exactly one slash is appended.
    EXPECT_EQ(GetTempDir(), "/var/tmp/x/");
  }
  {
    ScopedEnv tmp("TMPDIR", nullptr);
    EXPECT_EQ(GetTempDir(), "/tmp/");
  }
}

}  // namespace
}  // namespace velmora
