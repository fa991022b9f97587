/*
 * Runs the point command: requires two numeric operands X and Y, reads the selection, loads and
 * prepares the workspace through SelectionSession, transforms the one point and prints both
 * coordinates as the session formats them. Argument problems end in CommandUsageError before any
 * workspace work; a failed load, preparation or transformation gives kExitFailure.
 */
#include "cli/PointCommand.h"

#include <string>

#include "cli/CommandOptions.h"
#include "cli/ConsoleDialogs.h"
#include "cli/Selection.h"
#include "common/Numbers.h"

namespace velmora {
namespace {

constexpr std::size_t kCoordinateCount = 2;

int RunPoint(CliContext& context) {
  CommandOptions options;
  if (auto error = ParseCommandOptions(context.args, kSelectionOptions, options)) {
    return CommandUsageError(PointCommand(), context, *error);
  }
  CliSelection selection;
  if (auto error = ReadSelection(options, selection)) {
    return CommandUsageError(PointCommand(), context, *error);
  }
  // Exactly two operands: "1 2 3" or a lone "1" is a usage error, reported only after the options
  // parsed.
  if (options.operands.size() != kCoordinateCount) {
    return CommandUsageError(PointCommand(), context, "give the point as X Y");
  }
  for (const std::string& operand : options.operands) {
    // Each operand passes LooksLikeNumber before ParseNumber sees it; the first bad one is named
    // in the error.
    if (!LooksLikeNumber(operand)) {
      return CommandUsageError(PointCommand(), context, "'" + operand + "' is not a number");
    }
  }
  const double X = static_cast<double>(ParseNumber(options.operands[0]));
  const double Y = static_cast<double>(ParseNumber(options.operands[1]));

  SelectionSession set(context);
  // Prepare runs only after Load succeeds; both show their own errors, so nothing more is printed
  // here.
  if (!set.Load(selection) || !set.Prepare()) return kExitFailure;
  TransformationSession& session = set.Session();
  const TransformedPoint result = session.TransformPoint(X, Y);
  if (!result.ok) {
    return CommandFailure(context, "Nie udało się przetransformować punktu " + options.operands[0] +
                                       " " + options.operands[1] + ".");
  }
  // FormatResult chooses the decimals: 3, or 8 for degrees, as the help text states.
  context.out << session.FormatResult(result.x) << ' ' << session.FormatResult(result.y) << '\n';
  context.out.flush();
  return context.out ? kExitSuccess : kExitFailure;
}

}  // namespace

const CliCommand& PointCommand() {
  // Built once from the shared kSelectionHelp on first call and kept for the whole run.
  static const std::string help =
      std::string(
          "usage: velmora-cli [--catalogue PROJ_TXT] point SELECTION X Y\n"
          "\n"
          "Transforms one point as the calculator page does and prints \"X' Y'\"\n"
          "(one blank between) with 3 decimals, or 8 when the result is latitude and\n"
          "longitude in degrees. X is the northing (latitude), Y the easting\n"
          "(longitude); a decimal comma is read as well.\n"
          "\n") +
      kSelectionHelp +
      "\n"
      "Examples:\n"
      "  velmora-cli point --from 2000/7 --to 1992 5762899.772 7500000.000\n"
      "  velmora-cli point --from 1992 --to \"WGS 84\" 461197.242 637253.161\n"
      "  velmora-cli point --control-points pairs.csv --method affine 5762899.772 7500000\n"
      "  velmora-cli point --task survey.tra 5762899.772 7500000\n"
      "\n"
      "Exit status: 0 transformed, 1 the transformation could not be prepared or\n"
      "the point could not be transformed, 2 usage error.\n";
  static const CliCommand command{
      "point",
      "point SELECTION X Y",
      "transform one point and print X' Y'",
      help,
      RunPoint,
  };
  return command;
}

}  // namespace velmora
