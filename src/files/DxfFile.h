#pragma once
// DXF drawings in the text format, transformed without a CAD program: the file
// is copied pair by pair (a group-code line, then a value line) and, in the
// ENTITIES section and in the blocks drawn in world coordinates (dimensions,
// R12 hatches), the groups holding points, vectors, directions, lengths and
// angles are replaced, each read as the DXF reference defines it for its
// entity (DxfEntityCodes). Every other
// line, and every line end, is copied as read. Paper space (group 67 = 1) and
// viewports are sheet coordinates and stay; entities in their own frame
// (extrusion not (0, 0, 1)) are converted to world coordinates and back.
// A point outside the source window is left as read and counted as left.
// A binary DXF file is refused.
//
// DXF x is the easting and y the northing: a point (x, y) is the pair
// (X = y, Y = x) for the transformation and is written back as x = Y', y = X'.
#include <filesystem>
#include <optional>

#include "common/PointTransform.h"
#include "files/FileRunControl.h"
#include "files/FileStreams.h"
#include "files/FileTransformResult.h"
#include "files/LineReader.h"
#include "files/PlanePoint.h"

namespace velmora {

// Writes the transformed copy of `source` to `destination` (created or
// overwritten, flushed to the device). On failure the destination may hold part
// of the result (see TransformFileInPlace).
FileTransformResult TransformDxfFile(const std::filesystem::path& source,
                                     const std::filesystem::path& destination,
                                     PointTransform& transform);

// `control` may ask to stop between two groups (the result then says
// cancelled); it hears the bytes read and the points met about once per MiB.
FileTransformResult TransformDxfStream(LineReader& reader, OutputSink& sink, PointTransform& transform,
                                       const FileRunControl& control = {});

// The first point the transformation would touch, as read: the entity's base
// for a scaled radius or a rotated angle, an absolute point other than (0, 0),
// or base + vector for a relative one. Nothing when there is none or the file
// cannot be read.
std::optional<PlanePoint> FindFirstPointInDxfFile(const std::filesystem::path& path);
std::optional<PlanePoint> FindFirstPointInDxf(LineReader& reader);

// The group code of a code line: the line without blanks read as an integer, or
// -1 when it is not one.
int DxfGroupCode(std::string_view codeLine);

}  // namespace velmora
