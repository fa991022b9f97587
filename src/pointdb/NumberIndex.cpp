/*
 * Maps point numbers to positions in a point deque with an open-addressing table. Build sizes the
 * table to the smallest power of two at least twice the point count, so at least half the slots
 * stay free and every probe reaches an empty slot; Find walks the same probe sequence. Slots hold
 * only a 32-bit hash and a position, and the text is compared against the deque, so Find must get
 * the deque that Build indexed.
 */
#include "pointdb/NumberIndex.h"

#include <functional>
#include <limits>
#include <stdexcept>

namespace velmora {
namespace {

// The table has at least this many slots per point.
constexpr std::size_t kSlotsPerPoint = 2;

std::uint32_t HashOf(std::string_view number) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(number));
}

}  // namespace

void NumberIndex::Clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  mask_ = 0;
}

void NumberIndex::Build(const std::deque<DatabasePoint>& points) {
  Clear();
  // Positions are 32-bit and kEmpty marks a free slot, so a count reaching kEmpty could not be
  // stored.
  if (points.size() >= kEmpty) throw std::length_error("too many points to index");
  std::size_t size = 1;
  while (size < points.size() * kSlotsPerPoint) size <<= 1;
  slots_.assign(size, Slot{});
  mask_ = size - 1;
  for (std::uint32_t position = 0; position < points.size(); ++position) {
    const std::string_view number = points[position].Number;
    const std::uint32_t hash = HashOf(number);
    // Probing starts at the hash's low bits and wraps past the end through the mask.
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.position == kEmpty) {
        slot = Slot{hash, position};
        break;
      }
      // A repeated number is not inserted, so Find returns its earliest position.
      if (slot.hash == hash && points[slot.position].Number == number) break;  // first one stays
    }
  }
}

std::int64_t NumberIndex::Find(const std::deque<DatabasePoint>& points,
                               std::string_view number) const {
  if (slots_.empty()) return -1;
  const std::uint32_t hash = HashOf(number);
  for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
    const Slot& slot = slots_[at];
    // Build never removes entries, so an empty slot ends the probe chain for this number.
    if (slot.position == kEmpty) return -1;
    if (slot.hash == hash && points[slot.position].Number == number) return slot.position;
  }
}

}  // namespace velmora
