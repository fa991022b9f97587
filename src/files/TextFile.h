#pragma once
// Text coordinate files of any layout, rewritten line by line with only their
// coordinates changed. Every byte other than the transformed numbers is copied
// as read: line ends (CR LF, LF, or none on the last line), tabs, runs of
// blanks, any encoding. Memory use does not depend on the file's size (only on
// its longest line).
#include <filesystem>
#include <optional>

#include "common/PointTransform.h"
#include "files/FileRunControl.h"
#include "files/FileStreams.h"
#include "files/FileTransformResult.h"
#include "files/LineReader.h"
#include "files/PlanePoint.h"

namespace velmora {

// Reads `source` and writes the rewritten lines to `destination` (created or
// overwritten, flushed to the device). On failure the destination may hold part
// of the result: callers that replace a user's file write a companion first
// (see TransformFileInPlace).
FileTransformResult TransformTextFile(const std::filesystem::path& source,
                                      const std::filesystem::path& destination,
                                      PointTransform& transform);

// The same over streams (ok false with the error text when reading or writing failed).
// `control` hears of the progress about every 64 KiB (bytes read of the
// source's size, points so far) and once at the end, and may ask to stop
// between two lines: the result then says cancelled.
FileTransformResult TransformTextStream(LineReader& reader, OutputSink& sink, PointTransform& transform,
                                        const FileRunControl& control = {});

// Pair 1 of the first line that holds a complete pair, as read; nothing when no
// line has one or the file cannot be read.
std::optional<PlanePoint> FindFirstPairInTextFile(const std::filesystem::path& path,
                                                  const ExtentWindow& window);
std::optional<PlanePoint> FindFirstPairInText(LineReader& reader, const ExtentWindow& window);

// False for drawing files the file lists refuse (extension DGN, RDL, DWG, DXB,
// SHX in any case) and for names without an extension.
bool IsTextOrDxfFile(const std::filesystem::path& path);

// True when the extension is ".dxf" in any case.
bool IsDxfFile(const std::filesystem::path& path);

}  // namespace velmora
