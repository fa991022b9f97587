#pragma once
// The attached point database: its file name and all its points in memory,
// in the order the library delivered them, with an index by number.
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "common/UserMessage.h"
#include "pointdb/DatabasePoint.h"
#include "pointdb/NumberIndex.h"

namespace velmora {

class TCoordTable {
 public:
  // Finds the access library for each load (LocatePointLibrary unless a test
  // gives another).
  using LibraryLocator = std::function<std::string()>;
  explicit TCoordTable(LibraryLocator locateLibrary = {});

  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }

  // Empties the list and loads the file again. A missing file or library
  // leaves the list empty and the step succeeds without a message; a library
  // that fails gives its messages.
  StepResult ReloadPoints();

  // The first point whose number is exactly `number`; nullptr when none.
  const DatabasePoint* FindPoint(std::string_view number) const;

  // The point nearest to (x, y) in the plane; with onlyWithHeight, points
  // without height are passed over. Of points at the same distance the
  // earlier one wins. nullptr for an empty list.
  const DatabasePoint* FindNearestPoint(bool onlyWithHeight, double x, double y) const;

  const std::deque<DatabasePoint>& Points() const { return points_; }

  // The access library as found now (empty when there is none).
  std::string LibraryPath() const;

 private:
  LibraryLocator locateLibrary_;
  std::string fileName_;
  std::deque<DatabasePoint> points_;
  NumberIndex byNumber_;
};

}  // namespace velmora
