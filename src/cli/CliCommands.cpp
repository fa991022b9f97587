#include "cli/CliCommands.h"

#include <array>

#include "cli/SystemsCommand.h"

namespace velmora {

std::span<const CliCommand> CliCommands() {
  static const std::array<CliCommand, 1> commands = {
      SystemsCommand(),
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
