#pragma once
// velmora-cli point-service X Y: one point sent to the running desktop
// program's point service and transformed there with its current preparation.
#include "cli/CliCommand.h"

namespace velmora {

const CliCommand& PointServiceCommand();

}  // namespace velmora
