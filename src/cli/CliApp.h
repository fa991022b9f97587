#pragma once
// velmora-cli's command line: global options, dispatch to the command, the
// tool's usage and version texts.
//
//   velmora-cli [--catalogue PROJ_TXT] COMMAND ...
//   velmora-cli --help | --version
//   velmora-cli COMMAND --help
#include <ostream>
#include <string>
#include <vector>

namespace velmora {

class ConsoleDialogs;
class Workspace;

// Runs the tool on the arguments after the program name with `workspace`,
// whose dialogs are `dialogs` (on `err`); returns the exit status (0 done,
// 1 failed, 2 usage error). `errIsTerminal`: `err` is a terminal, so long
// file runs show their progress there.
int RunCli(Workspace& workspace, ConsoleDialogs& dialogs, const std::vector<std::string>& args,
           std::ostream& out, std::ostream& err, bool errIsTerminal = false);

// The same with a workspace of its own (tests run the tool in-process so).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool errIsTerminal = false);

// The tool's usage text (the "--help" output).
std::string CliUsageText();

}  // namespace velmora
