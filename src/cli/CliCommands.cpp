/*
 * Holds the six commands in a fixed order, which is both the order of the usage text and the order
 * of the name search.
 */
#include "cli/CliCommands.h"

#include <array>

#include "cli/FitCommand.h"
#include "cli/PointCommand.h"
#include "cli/PointServiceCommand.h"
#include "cli/RecognizeCommand.h"
#include "cli/SystemsCommand.h"
#include "cli/TransformCommand.h"

namespace velmora {

std::span<const CliCommand> CliCommands() {
  // A function-local static is built once on first use, so the span and the pointers
  // FindCliCommand returns stay valid.
  static const std::array<CliCommand, 6> commands = {
      SystemsCommand(), PointCommand(), TransformCommand(), RecognizeCommand(), FitCommand(),
      PointServiceCommand(),
  };
  return commands;
}

const CliCommand* FindCliCommand(std::string_view name) {
  for (const CliCommand& command : CliCommands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace velmora
