/*
 * Parses velmora-cli's global options, picks the command from the table and runs it with a context
 * of its arguments, the streams, the workspace and its catalogue. Global options are read up to
 * the first word that is not an option, which is taken as the command name. "--help" and
 * "--version" answer at once among the global options. A "--help" or "-h" anywhere after the
 * command shows that command's help instead of running it. Each return after output goes through
 * CheckOutput, so a failed write turns success into failure.
 */
#include "cli/CliApp.h"

#include <filesystem>
#include <sstream>
#include <string_view>
#include <system_error>

#include "cli/CliCommand.h"
#include "cli/CliCommands.h"
#include "cli/ConsoleDialogs.h"
#include "cli/StandardStreams.h"
#include "common/ProgramIdentity.h"
#include "session/Workspace.h"
#include "systems/Catalogue.h"

namespace velmora {
namespace {

constexpr std::string_view kCatalogueOption = "--catalogue";
constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kShortHelpOption = "-h";
constexpr std::string_view kVersionOption = "--version";

bool IsHelp(std::string_view arg) { return arg == kHelpOption || arg == kShortHelpOption; }

// Output that could not be written (a full disk, a closed pipe) fails the run
// with the message, unless the command has shown an error already.
int CheckOutput(std::ostream& out, std::ostream& err, ConsoleDialogs* dialogs, int status) {
  // Flushing first makes a pending write error show in the stream's state before it is tested.
  out.flush();
  // A usage error keeps status 2 even when the output failed.
  if (out || status == kExitUsage) return status;
  if (dialogs == nullptr) {
    // Help and version runs pass no dialogs, so a ConsoleDialogs on `err` is made just to show the
    // message.
    ConsoleDialogs(err).ShowError(kStandardOutputError);
  } else if (dialogs->ErrorCount() == 0) {
    // Only when the command has shown no error of its own, so a failed run reports one message.
    dialogs->ShowError(kStandardOutputError);
  }
  return kExitFailure;
}

// Writes the message and then the whole usage text, and returns status 2.
int ToolUsageError(std::ostream& err, std::string_view message) {
  err << kToolName << ": " << message << '\n' << CliUsageText();
  return kExitUsage;
}

}  // namespace

std::string CliUsageText() {
  std::ostringstream text;
  text << "usage: " << kToolName << " [--catalogue PROJ_TXT] COMMAND ...\n"
       << "       " << kToolName << " --help | --version\n"
       << "       " << kToolName << " COMMAND --help\n"
       << "\n"
       << "Transforms coordinates between the Polish national systems and the systems\n"
       << "of the coordinate-system catalogue (proj.txt).\n"
       << "\n"
       << "Commands:\n";
  // One entry per command, in table order: the synopsis, then its description on an indented line.
  for (const CliCommand& command : CliCommands()) {
    text << "  " << command.synopsis << "\n      " << command.description << '\n';
  }
  text << "\n"
       << "SELECTION is either  --from NAME --to NAME [--global-corrections]\n"
       << "                 or  --control-points CSV --method METHOD [--hausbrandt]\n"
       << "METHOD: helmert | affine | bisquared | bicubic | bilinear\n"
       << "CSV: the control-point table's CSV export (a header line, then\n"
       << "     Numer p.;Xp;Yp;Numer w.;Xw;Yw;...)\n"
       << "\n"
       << "Options:\n"
       << "  --catalogue PROJ_TXT  use this catalogue file instead of the one the\n"
       << "                        desktop program would find\n"
       << "  --help, -h            show this text (after COMMAND: the command's help)\n"
       << "  --version             show the program's version\n"
       << "\n"
       << "Exit status: 0 done, 1 the work failed (message on standard error),\n"
       << "2 usage error.\n";
  return text.str();
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool errIsTerminal) {
  ConsoleDialogs dialogs(err);
  // The workspace is built on these dialogs for this run only; both live until the inner RunCli
  // returns.
  Workspace workspace(dialogs);
  return RunCli(workspace, dialogs, args, out, err, errIsTerminal);
}

int RunCli(Workspace& workspace, ConsoleDialogs& dialogs, const std::vector<std::string>& args,
           std::ostream& out, std::ostream& err, bool errIsTerminal) {
  std::string cataloguePath;
  bool catalogueGiven = false;
  std::size_t i = 0;
  // When the loop breaks, i is the command's index; if the arguments run out first, i equals
  // args.size().
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Help ends the run at once, so "--catalogue x --help" prints the usage without checking x.
    if (IsHelp(arg)) {
      out << CliUsageText();
      return CheckOutput(out, err, nullptr, kExitSuccess);
    }
    if (arg == kVersionOption) {
      out << FullProductTitle() << '\n';
      return CheckOutput(out, err, nullptr, kExitSuccess);
    }
    if (arg == kCatalogueOption) {
      if (i + 1 >= args.size()) return ToolUsageError(err, "--catalogue needs a file name");
      cataloguePath = args[++i];
      catalogueGiven = true;
    } else if (arg.starts_with(std::string(kCatalogueOption) + "=")) {
      cataloguePath = std::string(arg.substr(kCatalogueOption.size() + 1));
      catalogueGiven = true;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      return ToolUsageError(err, "unknown option '" + std::string(arg) + "'");
    } else {
      break;
    }
  }
  if (i >= args.size()) return ToolUsageError(err, "no command given");
  // Refuses an empty path from either the "=" form or an empty separate argument.
  if (catalogueGiven && cataloguePath.empty()) {
    return ToolUsageError(err, "--catalogue needs a file name");
  }

  const CliCommand* command = FindCliCommand(args[i]);
  if (command == nullptr) return ToolUsageError(err, "unknown command '" + args[i] + "'");
  std::vector<std::string> commandArgs(args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                       args.end());
  // Any "--help" or "-h" after the command shows its help, even after other options; "point --from
  // A -h" prints point's help.
  for (const std::string& arg : commandArgs) {
    if (IsHelp(arg)) {
      out << command->help;
      return CheckOutput(out, err, nullptr, kExitSuccess);
    }
  }

  Catalogue& catalogue = workspace.SystemCatalogue();
  // The catalogue gets the path before the command runs, and an empty path when none was given.
  catalogue.UseCatalogueFile(cataloguePath);
  CliContext context{std::move(commandArgs), out,    err, workspace, catalogue,
                     dialogs,                errIsTerminal};

  int status = kExitFailure;
  std::error_code ec;
  // A given catalogue that is not a regular file fails before the command runs. The error_code
  // overload keeps is_regular_file from throwing, and an error there counts as not found.
  if (catalogueGiven && !std::filesystem::is_regular_file(cataloguePath, ec)) {
    status = CommandFailure(context, "Nie znaleziono pliku definicji układów współrzędnych: " +
                                         cataloguePath);
  } else {
    status = command->run(context);
  }
  // The dialogs are passed so that an error the command already showed is not repeated for a
  // failed write.
  return CheckOutput(out, err, &dialogs, status);
}

}  // namespace velmora
