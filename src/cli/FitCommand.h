#pragma once
// velmora-cli fit --control-points CSV --method METHOD [--hausbrandt]: the
// fit's summary and the control-point table with its residuals.
#include "cli/CliCommand.h"

namespace velmora {

const CliCommand& FitCommand();

}  // namespace velmora
