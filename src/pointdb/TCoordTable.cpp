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
  byNumber_.clear();
  points_.clear();
  points_.shrink_to_fit();
  StepResult step;
  step.ok = true;
  std::error_code ec;
  if (fileName_.empty() || !std::filesystem::exists(fileName_, ec)) return step;
  const std::string library = LibraryPath();
  if (library.empty()) return step;
  PointLoadResult loaded = LoadPointsThroughLibrary(library, fileName_);
  points_ = std::move(loaded.points);
  IndexPoints();
  return loaded.step;
}

void TCoordTable::IndexPoints() {
  byNumber_.reserve(points_.size());
  // The views point into the strings of points_, which stays unchanged until
  // the next reload clears the index first.
  for (std::size_t i = 0; i < points_.size(); ++i) byNumber_.try_emplace(points_[i].Number, i);
}

const DatabasePoint* TCoordTable::FindPoint(std::string_view number) const {
  const auto found = byNumber_.find(number);
  return found == byNumber_.end() ? nullptr : &points_[found->second];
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
    if (distance < best) {
      best = distance;
      nearest = &point;
    }
  }
  return nearest;
}

}  // namespace velmora
