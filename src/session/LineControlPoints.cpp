/*
 * Reads the points dump, deletes it, and fills the cleared table with one pair per line parsed by
 * ControlPointsFromLineDump.
 */
#include "session/LineControlPoints.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "controlpoints/ControlPointTable.h"
#include "drawing/PointsDump.h"

namespace velmora {
namespace {

// The dump's text; empty when it is missing or too large.
std::string LineDumpText(const std::string& path) {
  std::error_code error;
  // A failed size query or an oversized file leaves the text empty, so no rows are added.
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxLineDumpBytes) return {};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int FillTableFromLineDump(ZmGridModel& table, const std::string& dumpPath) {
  table.ClearAll();
  table.SetRow(1);
  std::string text;
  if (!dumpPath.empty()) {
    text = LineDumpText(dumpPath);
    std::error_code ignored;
    // The dump is deleted even when it was not read, and a failed removal is ignored.
    std::filesystem::remove(dumpPath, ignored);
  }
  const auto points = ControlPointsFromLineDump(text);
  for (const LineControlPoint& p : points) AddPointPair(table, p.xp, p.yp, p.xw, p.yw);
  return static_cast<int>(points.size());
}

}  // namespace velmora
