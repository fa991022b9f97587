/*
 * Runs the fit command: parses the selection in its control-point-only form, loads the control
 * points or a task through SelectionSession, rejects a task whose kind is not a control-point
 * kind, prepares the fit and writes its summary, an empty line and the table as CSV to standard
 * output. Usage errors go through CommandUsageError; Load and Prepare show their own errors. The
 * exit status also reflects whether the output stream is still good after writing.
 */
#include "cli/FitCommand.h"

#include <string>

#include "cli/CommandOptions.h"
#include "cli/ConsoleDialogs.h"
#include "cli/Selection.h"

namespace velmora {
namespace {

int RunFit(CliContext& context) {
  const CliCommand& command = FitCommand();
  CommandOptions options;
  if (auto error = ParseCommandOptions(context.args, kSelectionOptions, options)) {
    return CommandUsageError(command, context, *error);
  }
  CliSelection selection;
  // True allows only --control-points/--method or --task; --from, --to or --global-corrections
  // give a usage error.
  if (auto error = ReadSelection(options, selection, true)) {
    return CommandUsageError(command, context, *error);
  }
  // Operands are checked after the selection, so a wrong option is reported before a stray
  // argument.
  if (!options.operands.empty()) {
    return CommandUsageError(command, context,
                             "unexpected argument '" + options.operands.front() + "'");
  }
  SelectionSession set(context);
  if (!set.Load(selection)) return kExitFailure;
  // Kind reads the settings as Load left them, so for a task this is the kind stored in the file.
  if (!IsControlPointKind(set.Kind())) {
    return CommandFailure(context, "Zadanie transformacji " + selection.taskFile +
                                       " nie jest transformacją w oparciu o punkty dostosowania.");
  }
  if (!set.Prepare()) return kExitFailure;

  std::string summary = ConsoleText(set.Session().Summary());
  // Ensures the summary ends in exactly one newline, so the '\n' below gives a single empty line
  // before the header.
  if (!summary.empty() && summary.back() != '\n') summary += '\n';
  // As "Eksport CSV...": a header line without the format codes.
  context.out << summary << '\n' << set.Table().ExportCsvText(true, false);
  context.out.flush();
  // A failed write, such as to a closed pipe, turns success into failure.
  return context.out ? kExitSuccess : kExitFailure;
}

}  // namespace

// Built once on first call; RunFit uses the same object for its usage errors.
const CliCommand& FitCommand() {
  static const CliCommand command{
      "fit",
      "fit --control-points CSV --method METHOD [--hausbrandt] | --task FILE.tra",
      "fit a method to control points; print its summary and the residuals",
      "usage: velmora-cli fit --control-points CSV --method METHOD [--hausbrandt] | --task FILE.tra\n"
      "\n"
      "Fits METHOD to the control points of CSV, as \"Oblicz parametry\n"
      "transformacji\" does on the point table, and prints the fit summary, an\n"
      "empty line, then the table with the residuals \"odch. X\", \"odch. Y\" and\n"
      "\"odch. XY\" in the table's CSV export format (a header line, then\n"
      "Numer p.;Xp;Yp;Numer w.;Xw;Yw;odch. X;odch. Y;odch. XY per row).\n"
      "\n"
      "  --control-points CSV  the control-point table's CSV export (its residual\n"
      "                        columns may be empty); the first line is a header\n"
      "  --method METHOD       helmert | affine | bisquared | bicubic | bilinear\n"
      "  --hausbrandt          with Hausbrandt corrections\n"
      "  --task FILE.tra       the control-point table, method and Hausbrandt box\n"
      "                        of a task file saved in the control-point mode\n"
      "\n"
      "Only rows with both Xp and Xw are used. Warnings (too few points, points\n"
      "on one line) go to standard error.\n"
      "\n"
      "Example:\n"
      "  velmora-cli fit --control-points pairs.csv --method helmert\n"
      "  velmora-cli fit --task survey.tra\n"
      "\n"
      "Exit status: 0 fitted, 1 no CSV file or no fit, 2 usage error.\n",
      RunFit,
  };
  return command;
}

}  // namespace velmora
