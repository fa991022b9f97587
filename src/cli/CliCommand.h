#pragma once
// One command of velmora-cli ("systems", "point", ...): its name, the lines of
// its help and the function that runs it. Each command lives in a file of its
// own and is entered once in the table of CliCommands.cpp.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class Catalogue;
class ConsoleDialogs;
class Workspace;

// Exit codes of the tool.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the work failed; the message is on stderr
inline constexpr int kExitUsage = 2;    // the command line is wrong; usage on stderr

inline constexpr std::string_view kToolName = "velmora-cli";

// What a command gets: its own arguments (after the command name) and the
// program's workspace, already set up from the global options.
struct CliContext {
  std::vector<std::string> args;
  std::ostream& out;
  std::ostream& err;
  Workspace& workspace;
  Catalogue& catalogue;  // the workspace's
  ConsoleDialogs& dialogs;
  bool errIsTerminal = false;  // the error stream is a terminal: long runs show progress
};

struct CliCommand {
  std::string_view name;
  std::string_view synopsis;     // "systems", "point SELECTION X Y"
  std::string_view description;  // one line for the tool's usage text
  std::string_view help;         // the full text of "COMMAND --help"
  int (*run)(CliContext& context);
};

// Writes "velmora-cli: <message>", the command's synopsis and a hint to
// "--help" on the error stream and returns kExitUsage.
int CommandUsageError(const CliCommand& command, CliContext& context, std::string_view message);

// Reports a failure through the console dialogs (an error box) and returns
// kExitFailure.
int CommandFailure(CliContext& context, const std::string& message);

// Makes sure the catalogue can be read: on failure the error has been shown
// and the result is false.
bool RequireCatalogue(CliContext& context);

}  // namespace velmora
