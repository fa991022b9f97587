#pragma once
// Points by number: an open-addressing hash table of positions in a point
// list (linear probing, a power-of-two table at most half full). It keeps the
// first position of every number and holds no text of its own.
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "pointdb/DatabasePoint.h"

namespace velmora {

class NumberIndex {
 public:
  // Indexes `points`; they must stay unchanged while the index is used.
  void Build(const std::deque<DatabasePoint>& points);
  void Clear();
  // Position of the first point numbered `number`, or -1.
  std::int64_t Find(const std::deque<DatabasePoint>& points, std::string_view number) const;

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t position = kEmpty;  // kEmpty: a free slot
  };
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

}  // namespace velmora
