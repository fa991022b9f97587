#pragma once
// velmora-cli systems: the enabled catalogue systems with their extents.
#include <string>

#include "cli/CliCommand.h"

namespace velmora {

const CliCommand& SystemsCommand();

// An extent bound as the command prints it: fixed-point with as many decimals
// as the value needs, at most kExtentDecimals ("5418000", "48.9", "0.25").
inline constexpr int kExtentDecimals = 6;
std::string FormatExtentBound(double value);

}  // namespace velmora
