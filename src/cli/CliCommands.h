#pragma once
// The table of velmora-cli's commands.
#include <span>
#include <string_view>

#include "cli/CliCommand.h"

namespace velmora {

std::span<const CliCommand> CliCommands();

// The command of that name, or null.
const CliCommand* FindCliCommand(std::string_view name);

}  // namespace velmora
