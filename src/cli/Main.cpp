// velmora-cli: the program's transformations from the command line, on one
// workspace, between the program's start and end steps.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "cli/CliCommand.h"
#include "cli/ConsoleDialogs.h"
#include "common/ProgramLifecycle.h"
#include "session/Workspace.h"

int main(int argc, char** argv) {
  int status = velmora::kExitFailure;
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Standard output may carry a whole transformed file ("transform -").
    std::ios::sync_with_stdio(false);
    velmora::StartProgram();
    velmora::ConsoleDialogs dialogs(std::cerr);
    velmora::Workspace workspace(dialogs);
    status = velmora::RunCli(workspace, dialogs, args, std::cout, std::cerr,
                             ::isatty(STDERR_FILENO) == 1);
  } catch (const std::exception& e) {
    std::cerr << velmora::kToolName << ": " << e.what() << '\n';
  } catch (...) {
    std::cerr << velmora::kToolName << ": unexpected error\n";
  }
  velmora::EndProgram();
  return status;
}
