#pragma once
// Runs the built velmora-cli with arguments and collects its exit status,
// standard output and standard error (through files, so nothing can block).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora::test {

struct ToolRun {
  int status = -1;  // the exit status; -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

// The tool as built next to the tests.
std::filesystem::path ToolPath();

// Runs `program` (default: the built tool) with `args`; the environment is the
// test's own (the sandboxed home and configuration folders).
ToolRun RunTool(const std::vector<std::string>& args,
                const std::filesystem::path& program = ToolPath());

// The same, calling `whileRunning` with the tool's process id before waiting for it.
ToolRun RunToolWhile(const std::vector<std::string>& args, const std::function<void(int pid)>& whileRunning);

// The same with `input` on the tool's standard input (empty otherwise).
ToolRun RunToolWithInput(const std::vector<std::string>& args, const std::string& input);

// Runs the tool once per argument list and expects each to be a usage error:
// exit status 2, nothing on standard output, and `usage` on standard error.
void ExpectUsageErrors(const std::vector<std::vector<std::string>>& cases,
                       const std::string& usage);

}  // namespace velmora::test
