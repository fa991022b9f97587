/*
 * Implements the systems command. It rejects any argument and requires a catalogue, then takes one
 * snapshot of the catalogue and shows each of its warnings. It prints each listed system name, a
 * TAB, and the four extent bounds separated by blanks. FormatExtentBound cuts each fixed-point
 * bound down to the decimals it needs.
 */
#include "cli/SystemsCommand.h"

#include "cli/ConsoleDialogs.h"
#include "common/Numbers.h"
#include "systems/Catalogue.h"

namespace velmora {
namespace {

int RunSystems(CliContext& context) {
  if (!context.args.empty()) {
    return CommandUsageError(SystemsCommand(), context,
                             "unexpected argument '" + context.args.front() + "'");
  }
  if (!RequireCatalogue(context)) return kExitFailure;
  const CatalogueSnapshot catalogue = context.catalogue.ReadSnapshot();
  for (const CatalogueWarning& warning : catalogue.Warnings()) {
    context.dialogs.ShowWarning(warning.text);
  }
  const std::vector<std::string> names = catalogue.ListSystemNames();
  // An empty list ends with status 1 and prints no line, as the help promises for a catalogue with
  // no usable system.
  if (names.empty()) return kExitFailure;
  for (const std::string& name : names) {
    const SystemExtent extent = catalogue.GetSystemExtent(name);
    context.out << name << '\t' << FormatExtentBound(extent.xmin) << ' '
                << FormatExtentBound(extent.ymin) << ' ' << FormatExtentBound(extent.xmax) << ' '
                << FormatExtentBound(extent.ymax) << '\n';
  }
  // Flushing first makes a failed write to standard output show in the stream state that is
  // checked next.
  context.out.flush();
  return context.out ? kExitSuccess : kExitFailure;
}

}  // namespace

std::string FormatExtentBound(double value) {
  std::string text = FormatFixed(kExtentDecimals, value);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return text;
  std::size_t end = text.find_last_not_of('0');
  // Example: "48.900000" is cut to "48.9". In "5418000.000000" the last non-zero is the point
  // itself, so the point goes too, giving "5418000".
  if (end == point) --end;  // no decimals left: drop the point too
  text.erase(end + 1);
  // A tiny negative value formats as "-0.000000" and trims to "-0", which is printed as "0".
  return text == "-0" ? "0" : text;
}

const CliCommand& SystemsCommand() {
  static const CliCommand command{
      "systems",
      "systems",
      "list the enabled catalogue systems with their extents",
      "usage: velmora-cli [--catalogue PROJ_TXT] systems\n"
      "\n"
      "Lists the enabled systems of the catalogue, in the catalogue's order, one\n"
      "per line: the name, a TAB, then Xmin Ymin Xmax Ymax separated by single\n"
      "blanks. X is the northing (latitude), Y the easting (longitude). Numbers\n"
      "have a decimal point and as many decimals as they need, at most 6.\n"
      "\n"
      "Lines of the catalogue that cannot be read as their writer meant (too few\n"
      "fields, an unclosed quote, an extent that is not a number, a name given\n"
      "twice) are named with their line number on standard error.\n"
      "\n"
      "Exit status: 0 listed, 1 no catalogue, the catalogue cannot be read or it\n"
      "lists no usable system, 2 usage error.\n",
      RunSystems,
  };
  return command;
}

}  // namespace velmora
