/*
 * Holds the attached database in memory. ReloadPoints empties the list and its index, refills the
 * list through LoadPointsThroughLibrary and rebuilds the index over it. FindPoint answers through
 * the index. FindNearestPoint scans every point.
 */
#include "pointdb/TCoordTable.h"

#include <filesystem>
#include <limits>
#include <system_error>

#include "pointdb/PointLibrary.h"

namespace velmora {

TCoordTable::TCoordTable(LibraryLocator locateLibrary)
    : locateLibrary_(locateLibrary ? std::move(locateLibrary) : LibraryLocator(LocatePointLibrary)) {}

std::string TCoordTable::LibraryPath() const { return locateLibrary_(); }

StepResult TCoordTable::ReloadPoints() {
  // The index is cleared first, since it refers to positions in the list being replaced.
  byNumber_.Clear();
  points_ = {};
  StepResult step;
  step.ok = true;
  std::error_code ec;
  // With no file or no library, the result is an empty list and a successful step without a
  // message.
  if (fileName_.empty() || !std::filesystem::exists(fileName_, ec)) return step;
  const std::string library = LibraryPath();
  if (library.empty()) return step;
  PointLoadResult loaded = LoadPointsThroughLibrary(library, fileName_);
  points_ = std::move(loaded.points);
  // Build throws length_error when there are too many points to index.
  byNumber_.Build(points_);
  return loaded.step;
}

const DatabasePoint* TCoordTable::FindPoint(std::string_view number) const {
  const std::int64_t found = byNumber_.Find(points_, number);
  // The pointer stays valid until the next ReloadPoints replaces the list.
  return found < 0 ? nullptr : &points_[static_cast<std::size_t>(found)];
}

const DatabasePoint* TCoordTable::FindNearestPoint(bool onlyWithHeight, double x,
                                                   double y) const {
  // Squared distances order the points as the distances do.
  double best = std::numeric_limits<double>::infinity();
  const DatabasePoint* nearest = nullptr;
  for (const DatabasePoint& point : points_) {
    if (onlyWithHeight && !point.HasHeight()) continue;
    const double dx = point.X - x;
    const double dy = point.Y - y;
    const double distance = dx * dx + dy * dy;
    // Strict comparison keeps the earlier of equal distances. From (0,0), (3,4) and (0,5) both
    // give 25, so whichever came first wins.
    if (distance < best) {
      best = distance;
      nearest = &point;
    }
  }
  return nearest;
}

}  // namespace velmora
