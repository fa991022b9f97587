#pragma once
// velmora-cli transform SELECTION [--backup] [-o OUT] FILE...: text and DXF
// files transformed as the file list of the desktop program transforms them.
#include "cli/CliCommand.h"

namespace velmora {

const CliCommand& TransformCommand();

// Status texts of the report lines besides "Gotowe" and a file's error.
inline constexpr const char* kSkippedStatusText = "Pominięto";

}  // namespace velmora
