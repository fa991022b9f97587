#pragma once
// Whether a value holds an object reference anywhere (itself or an item of
// its arrays): the values that carry none (numbers, points, texts) pass the
// link's reference bookkeeping as they are, without a copy.
#include "cadlink/Variant.h"

namespace velmora::cadlink {

inline bool HoldsObject(const Variant& value);

inline bool HoldsObject(const VariantList& items) {
  for (const Variant& item : items)
    if (HoldsObject(item)) return true;
  return false;
}

inline bool HoldsObject(const Variant& value) {
  if (value.IsObject()) return true;
  return value.kind() == Variant::Kind::Array && HoldsObject(value.ToList());
}

}  // namespace velmora::cadlink
