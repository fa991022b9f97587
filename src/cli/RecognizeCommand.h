#pragma once
// velmora-cli recognize FILE: the catalogue system whose extent holds the
// file's first point, as "Rozpoznaj układ" finds it from the file list.
#include <filesystem>
#include <optional>

#include "cli/CliCommand.h"
#include "files/PlanePoint.h"

namespace velmora {

const CliCommand& RecognizeCommand();

inline constexpr const char* kNotRecognisedText = "Nie rozpoznano układu współrzędnych.";

// The sample point of a file: a DXF file (extension ".DXF" once upper-cased)
// gives its first point, any other file its first coordinate pair, read with
// no extent window. Nothing when the file has none.
std::optional<PlanePoint> SamplePointFromFile(const std::filesystem::path& path);

}  // namespace velmora
