/*
 * Answers the link's DumpElements request by writing entity points as text. RunDumpElementsMacro
 * reads the request file, EntitiesOfScope picks the entity indices, and AutoCadPointsDump formats,
 * in the requested kind, the points PointsOf gives for each. The result file is closed before the
 * end marker file is written, so the marker appears only once the dump is complete.
 */
#include "PointsDumpMacro.h"

#include <fstream>

#include "common/Numbers.h"

namespace cadsim {
namespace {

constexpr int kDecimals = 6;

// Each coordinate is written with six fixed decimals, separated by spaces.
std::string Coordinates(const Vertex& v) {
  return velmora::FormatFixed(kDecimals, v.x) + " " + velmora::FormatFixed(kDecimals, v.y) + " " +
         velmora::FormatFixed(kDecimals, v.z);
}

// The points of an entity as the object model gives them: line ends, polyline
// vertices (the first again when closed), the text's alignment point or its
// insertion point, the insertion point of blocks and points, the centre.
std::vector<Vertex> PointsOf(const Drawing& d, int index) {
  const Entity& e = d.entities[static_cast<std::size_t>(index)];
  std::vector<Vertex> points;
  if (e.type == "LINE" || e.type == "LWPOLYLINE") {
    points = e.points;
  } else if (e.type == "POLYLINE") {
    // at(0) throws std::out_of_range when a VERTEX entity holds no point.
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < d.entities.size() && d.entities[i].type == "VERTEX"; ++i)
      points.push_back(d.entities[i].points.at(0));
  } else if (e.type == "TEXT" && e.points.size() > 1 && (e.points[1].x != 0 || e.points[1].y != 0)) {
    points.push_back(e.points[1]);
  } else if (!e.points.empty() && e.type != "IMAGE") {
    points.push_back(e.points[0]);
  }
  // A closed polyline with three vertices therefore yields four points.
  if (e.closed && !points.empty()) points.push_back(points.front());
  return points;
}

bool IsLinear(const std::string& type) { return type == "LINE" || type == "LWPOLYLINE" || type == "POLYLINE"; }

}  // namespace

std::string AutoCadPointsDump(const Drawing& drawing, const std::vector<int>& indices, int kind) {
  std::string out;
  for (int index : indices) {
    const Entity& e = drawing.entities[static_cast<std::size_t>(index)];
    const std::vector<Vertex> points = PointsOf(drawing, index);
    // Kind 1 writes at most the first two points of each line or polyline, and kind 4 writes all
    // of them, each prefixed by its index from 0. A closed three-vertex polyline gives indices 0
    // to 3 under kind 4.
    if ((kind == 1 || kind == 4) && IsLinear(e.type)) {
      const std::size_t count = kind == 1 ? std::min<std::size_t>(2, points.size()) : points.size();
      for (std::size_t i = 0; i < count; ++i) out += std::to_string(i) + " " + Coordinates(points[i]) + " 0\n";
    } else if (kind == 2 && (e.type == "TEXT" || e.type == "MTEXT") && !points.empty()) {
      out += Coordinates(points[0]) + " 0\n" + e.text + "\n";
    } else if (kind == 3 && e.type == "INSERT" && !points.empty()) {
      out += Coordinates(points[0]) + " 0\n" + e.name + "\n";
    } else if (kind == 0 && e.type == "POINT" && !points.empty()) {
      out += Coordinates(points[0]) + " 0\n";
    } else if (kind == 5 && points.size() == 1) {
      out += Coordinates(points[0]) + " 0\n";
    }
  }
  return out;
}

std::vector<int> EntitiesOfScope(CadSession& session, int scope) {
  const Drawing& d = session.Document();
  const std::vector<int> main = d.MainEntities();
  if (scope == 1) {
    std::vector<int> chosen;
    // Scope 1 is the user's selection; when nothing is chosen, the list is empty.
    if (const auto handles = session.SelectEntities())
      for (const std::string& h : *handles) chosen.push_back(d.IndexOf(h));
    return chosen;
  }
  // Any scope other than 1 or 2 means all main entities.
  if (scope != 2 || main.empty()) return main;
  const std::string& layer = d.entities[static_cast<std::size_t>(main.back())].layer;
  std::size_t first = main.size();
  while (first > 0 && d.entities[static_cast<std::size_t>(main[first - 1])].layer == layer) --first;
  return {main.begin() + static_cast<std::ptrdiff_t>(first), main.end()};
}

bool RunDumpElementsMacro(CadSession& session, const std::string& folder) {
  std::ifstream request(folder + "Kadrix_in.tmp");
  std::string name, path, kind, scope;
  // The first line must start with "DumpElements" and a second line must give the output path;
  // otherwise nothing is written.
  if (!std::getline(request, name) || name.rfind("DumpElements", 0) != 0 || !std::getline(request, path)) return false;
  std::getline(request, kind);
  std::getline(request, scope);
  const auto number = [](const std::string& t) { return static_cast<int>(velmora::ParseNumber(t)); };
  // A trailing carriage return is removed so the file name is exact.
  if (!path.empty() && path.back() == '\r') path.pop_back();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << AutoCadPointsDump(session.Document(), EntitiesOfScope(session, number(scope)), number(kind));
  }
  // The end marker is written only after the inner block has closed the output file.
  std::ofstream(folder + "Kadrix_end.tmp") << "_\n";
  return true;
}

}  // namespace cadsim
