// velmora-cli: the program's transformations from the command line.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "cli/CliCommand.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Standard output may carry a whole transformed file ("transform -").
    std::ios::sync_with_stdio(false);
    return velmora::RunCli(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
  } catch (const std::exception& e) {
    std::cerr << velmora::kToolName << ": " << e.what() << '\n';
  } catch (...) {
    std::cerr << velmora::kToolName << ": unexpected error\n";
  }
  return velmora::kExitFailure;
}
