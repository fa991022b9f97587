#pragma once
// velmora-cli point SELECTION X Y: one point, as the calculator page
// transforms it.
#include "cli/CliCommand.h"

namespace velmora {

const CliCommand& PointCommand();

}  // namespace velmora
