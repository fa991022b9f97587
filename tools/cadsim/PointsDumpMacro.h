#pragma once
// The link-side VBA macro "ThisDrawing.DumpElements" as the simulator plays it:
// it reads the request file Kadrix_in.tmp ("DumpElements", the dump path, the
// kind, the scope), writes the points dump of the AutoCAD-family drawing and
// then Kadrix_end.tmp with "_" on its first line.
#include <string>
#include <vector>

#include "CadSession.h"

namespace cadsim {

// The points dump of the entities at `indices` (main entities of `drawing`):
// kinds 1 and 4 the vertices of lines and polylines (kind 1 the first two),
// 2 texts, 3 blocks, 0 points, 5 entities with one point. Records as the link
// writes them: "i x y z 0" and "x y z 0", 6 decimals.
std::string AutoCadPointsDump(const Drawing& drawing, const std::vector<int>& indices, int kind);

// The entities of a scope: 1 the user's selection, 2 the trailing run of
// entities on the layer of the last one, any other every main entity.
std::vector<int> EntitiesOfScope(CadSession& session, int scope);

// Runs the macro in the temporary folder `folder` (with its separator); false
// when the request file is missing or not a DumpElements request.
bool RunDumpElementsMacro(CadSession& session, const std::string& folder);

}  // namespace cadsim
