// velmora-cli: the program's transformations from the command line.
#include <unistd.h>

#include <csignal>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "cli/CliCommand.h"
#include "cli/ConsoleDialogs.h"
#include "common/ProgramLifecycle.h"
#include "session/Workspace.h"

namespace {

// The running file work's stop request, for the Ctrl+C handler.
velmora::CancellationToken* interruptToken = nullptr;

extern "C" void OnInterrupt(int) {
  if (interruptToken != nullptr) interruptToken->Cancel();
}

// Ctrl+C asks the file work to stop between two lines (a file replaced in
// place is then left as it was); a second Ctrl+C ends the program at once.
class CancelOnInterrupt {
 public:
  explicit CancelOnInterrupt(velmora::CancellationToken& token) {
    interruptToken = &token;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
  }
  ~CancelOnInterrupt() { interruptToken = nullptr; }
  CancelOnInterrupt(const CancelOnInterrupt&) = delete;
  CancelOnInterrupt& operator=(const CancelOnInterrupt&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
  int status = velmora::kExitFailure;
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Standard output may carry a whole transformed file ("transform -").
    std::ios::sync_with_stdio(false);
    velmora::StartProgram();
    velmora::ConsoleDialogs dialogs(std::cerr);
    velmora::Workspace workspace(dialogs);
    const CancelOnInterrupt interrupt(workspace.Cancellation());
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
