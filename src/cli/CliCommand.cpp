/*
 * Helpers the commands share: usage errors written to the error stream, failures shown through the
 * console dialogs, and a check that the catalogue can be found and read.
 */
#include "cli/CliCommand.h"

#include <filesystem>

#include "cli/ConsoleDialogs.h"
#include "systems/Catalogue.h"

namespace velmora {

int CommandUsageError(const CliCommand& command, CliContext& context, std::string_view message) {
  context.err << kToolName << ": " << message << '\n'
              << "usage: " << kToolName << " [--catalogue PROJ_TXT] " << command.synopsis << '\n'
              << "Try '" << kToolName << " " << command.name << " --help'.\n";
  return kExitUsage;
}

int CommandFailure(CliContext& context, const std::string& message) {
  context.dialogs.ShowError(message);
  return kExitFailure;
}

bool RequireCatalogue(CliContext& context) {
  // When no catalogue folder is found, this function returns false without showing a message of
  // its own.
  if (!context.catalogue.FindCatalogueFolder()) return false;
  if (!context.catalogue.ReadLines()) {
    context.dialogs.ShowError("Nie można odczytać pliku definicji układów współrzędnych: " +
                              context.catalogue.CatalogueFilePath());
    return false;
  }
  return true;
}

}  // namespace velmora
