/*
 * Starts the tool as a child process with posix_spawn. Standard input comes from a file:
 * /dev/null, unless RunToolWithInput writes one. Standard output and standard error go to fresh
 * files in a scratch folder. The runner then waits for the child and reads both files back into a
 * ToolRun. The three public runners only choose the program, the input file and an optional
 * callback for the internal Run, and ExpectUsageErrors is built on RunTool.
 */
#include "RunTool.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/TestFolders.h"

// The child gets the test process's own environment through this POSIX global.
extern char** environ;

namespace velmora::test {

std::filesystem::path ToolPath() { return VELMORA_CLI_EXECUTABLE; }

namespace {

ToolRun Run(const std::vector<std::string>& args, const std::filesystem::path& program,
            const std::string& inputPath, const std::function<void(int)>& whileRunning = {}) {
  const std::filesystem::path folder = MakeScratchFolder("tool-run");
  const std::string outPath = (folder / "stdout").string();
  const std::string errPath = (folder / "stderr").string();

  std::vector<std::string> argvText;
  argvText.push_back(program.string());
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv holds pointers into argvText's strings, so argvText must stay alive across the
  // posix_spawn call.
  for (auto& a : argvText) argv.push_back(a.data());
  // posix_spawn requires a null pointer at the end of argv.
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These opens happen in the child only, replacing its descriptors 0, 1 and 2 before the program
  // starts.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argvText[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn reports failure through its return value, not errno.
  if (rc != 0) throw std::runtime_error("cannot start " + argvText[0]);

  // The callback runs while the child is alive and before waitpid, so it can watch the child's
  // files or signal it.
  if (whileRunning) whileRunning(pid);
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid) throw std::runtime_error("waitpid failed");
  ToolRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& args, const std::filesystem::path& program) {
  return Run(args, program, "/dev/null");
}

ToolRun RunToolWhile(const std::vector<std::string>& args, const std::function<void(int pid)>& whileRunning) {
  return Run(args, ToolPath(), "/dev/null", whileRunning);
}

ToolRun RunToolWithInput(const std::vector<std::string>& args, const std::string& input) {
  const std::filesystem::path file = WriteFile(MakeScratchFolder("tool-input") / "stdin", input);
  return Run(args, ToolPath(), file.string());
}

void ExpectUsageErrors(const std::vector<std::vector<std::string>>& cases,
                       const std::string& usage) {
  for (const auto& args : cases) {
    const ToolRun run = RunTool(args);
    std::string shown;
    for (const auto& arg : args) shown += arg + " ";
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_NE(run.err.find(usage), std::string::npos) << shown << run.err;
  }
}

}  // namespace velmora::test
