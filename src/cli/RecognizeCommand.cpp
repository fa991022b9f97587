/*
 * Runs recognize: takes exactly one file path, checks that it names a regular file, requires the
 * catalogue and prints the system name RecognizeSystemFromFile finds. Any outcome but Recognised
 * shows kNotRecognisedText as a warning and exits with failure, leaving standard output empty.
 * Options are refused outright since the command has none.
 */
#include "cli/RecognizeCommand.h"

#include <string>
#include <system_error>

#include "cli/ConsoleDialogs.h"
#include "session/SystemRecognition.h"
#include "systems/Catalogue.h"

namespace velmora {
namespace {

int RunRecognize(CliContext& context) {
  const CliCommand& command = RecognizeCommand();
  for (const std::string& arg : context.args) {
    // A lone "-" is not taken as an option; it passes on as a file name and then fails the
    // regular-file test.
    if (arg.size() > 1 && arg.starts_with('-')) {
      return CommandUsageError(command, context, "unknown option '" + arg + "'");
    }
  }
  if (context.args.size() != 1) return CommandUsageError(command, context, "give one FILE");
  const std::filesystem::path file = context.args.front();
  std::error_code ec;
  // The error_code form makes an unreadable or missing path a plain false instead of an exception;
  // this check runs before the catalogue is loaded.
  if (!std::filesystem::is_regular_file(file, ec)) {
    return CommandFailure(context, "Nie znaleziono pliku: " + file.string());
  }
  if (!RequireCatalogue(context)) return kExitFailure;

  const SystemRecognition found = RecognizeSystemFromFile(context.catalogue, file);
  // An entry the system pickers do not list (fewer than 7 fields) cannot be
  // selected: it counts as not recognised.
  if (found.outcome != RecognitionOutcome::Recognised) {
    // The warning goes through the dialogs rather than standard output.
    context.dialogs.ShowWarning(kNotRecognisedText);
    return kExitFailure;
  }
  context.out << found.systemName << '\n';
  context.out.flush();
  return context.out ? kExitSuccess : kExitFailure;
}

}  // namespace

const CliCommand& RecognizeCommand() {
  static const CliCommand command{
      "recognize",
      "recognize FILE",
      "print the catalogue system recognised from FILE's first point",
      "usage: velmora-cli [--catalogue PROJ_TXT] recognize FILE\n"
      "\n"
      "Takes the first point of FILE (a DXF file: the first point of its ENTITIES\n"
      "section; any other file: the first coordinate pair of the first line that\n"
      "holds one) and prints the name of the first enabled catalogue system whose\n"
      "extent holds it (Xmin < X < Xmax and Ymin < Y < Ymax). Where extents overlap\n"
      "the entry nearer the top of the catalogue wins.\n"
      "\n"
      "Example:\n"
      "  velmora-cli recognize survey.txt\n"
      "\n"
      "Exit status: 0 recognised, 1 no file, no catalogue or not recognised\n"
      "(\"Nie rozpoznano układu współrzędnych.\"), 2 usage error.\n",
      RunRecognize,
  };
  return command;
}

}  // namespace velmora
