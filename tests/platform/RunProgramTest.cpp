/*
 * Checks that RunProgram starts a script directly, with the given arguments and working folder.
 * The script writes its first argument and its current folder into the file named by its second
 * argument. The test then waits for that file and compares its text, and finally checks that an
 * empty program name is refused.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/WaitForFile.h"
#include "platform/RunProgram.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::MakeScratchFolder;
using test::ReadFile;
using test::WriteFile;

TEST(RunProgram, PassesArgumentsWithoutAShell) {
  const auto folder = MakeScratchFolder("run");
  const auto script = WriteFile(folder / "echo-arg.sh",
                                "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$(pwd)\" > \"$2\"\n");
  ::chmod(script.c_str(), 0755);
  const auto out = folder / "out.txt";
  // Blanks, a semicolon, command substitutions and a glob would all be acted on by a shell; here
  // they must arrive as one literal argument, and no file named pwned may appear.
  const std::string tricky = "a b; touch pwned $(id) `id` *";
  ASSERT_TRUE(RunProgram(script.string(), {tricky, out.string()}, folder.string()));
  ASSERT_EQ(WaitForFile(out.string(), WaitFileMode::HasContent, "", WaitMode::Silent, 10, ""),
            kWaitFileHasContent);
  // HasContent can succeed as soon as any bytes appear, so the short pause lets the write finish
  // before the whole text is compared.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadFile(out), tricky + "|" + folder.string());
  EXPECT_FALSE(fs::exists(folder / "pwned"));
  EXPECT_FALSE(RunProgram(""));
}

}  // namespace
}  // namespace velmora
