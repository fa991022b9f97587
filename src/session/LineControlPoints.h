#pragma once
// Control points taken from lines drawn in the drawing: the user draws one
// line from each source point to its target point, the CAD link dumps the
// lines' vertices (drawing/PointsDump.h), and the table gets a row per line.
#include <cstdint>
#include <string>

namespace velmora {

class ZmGridModel;

// A points dump larger than this is not read.
inline constexpr std::uintmax_t kMaxLineDumpBytes = std::uintmax_t{256} << 20;

// Clears the control-point table, makes its first data row current and adds
// a row for each line of the two-point-lines dump at `dumpPath`, which is
// then deleted: "Xp", "Yp" from the first vertex, "Xw", "Yw" from the second
// (X = CAD y, Y = CAD x), 3 decimals. A missing, empty or too large dump adds
// nothing. Returns the rows added.
int FillTableFromLineDump(ZmGridModel& table, const std::string& dumpPath);

}  // namespace velmora
