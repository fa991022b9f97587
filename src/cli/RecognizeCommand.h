#pragma once
// velmora-cli recognize FILE: the catalogue system whose extent holds the
// file's first point, as "Rozpoznaj układ" finds it from the file list.
#include "cli/CliCommand.h"

namespace velmora {

const CliCommand& RecognizeCommand();

}  // namespace velmora
