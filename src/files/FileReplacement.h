#pragma once
// Transforming a listed file in place without ever putting it at risk: the
// result goes to a companion named after the file with "_new.txt" appended,
// which is written completely and flushed to the device, then renamed over the
// file in one step. A crash, a full disk or a failed write at any moment leaves
// either the old file or the new one. A file that fails or is cancelled keeps
// its content and its companion is removed.
//
// The companion is always a file created by this run: when a file already has
// its name (a companion left by a run that was killed, a user's own file), the
// next free "<path>_new-N.txt" is taken, and the file under the name is left
// as it is.
#include <filesystem>
#include <string>

#include "common/PointTransform.h"
#include "files/FileRunControl.h"
#include "files/FileTransformResult.h"

namespace velmora {

// "<path>_new.txt" (for DXF files too); with `attempt` > 0 "<path>_new-<attempt>.txt".
std::filesystem::path CompanionPath(const std::filesystem::path& path, int attempt = 0);

// How many companion names are tried before the file fails.
inline constexpr int kCompanionAttempts = 1000;

// A DXF file (extension ".dxf" in any case) goes through TransformDxfFile's
// rules, every other file through TransformTextFile's. The new file keeps the
// permission bits (and, where allowed, the owner) of the old one. A path that is
// a symbolic link stays one: the file it points to is replaced.
// `control` sees the progress and may cancel: the file then stays as it was.
FileTransformResult TransformFileInPlace(const std::filesystem::path& path, PointTransform& transform,
                                         const FileRunControl& control = {});

// The same from `source` into `target` (which may be the source): the result
// replaces `target` through the target's companion; the kind (DXF or text)
// follows the source's name. The new file takes the permission bits of the
// target when it exists, else of the source.
FileTransformResult TransformFileInto(const std::filesystem::path& source, const std::filesystem::path& target,
                                      PointTransform& transform, const FileRunControl& control = {});

// Copies `path` to "<path>.bak", replacing an older backup only once the new
// copy is complete (it is written beside it first), so a failed copy never
// destroys the backup of an earlier run. On failure returns false with a
// message naming the backup file.
bool MakeBackupCopy(const std::filesystem::path& path, std::string& error);

}  // namespace velmora
