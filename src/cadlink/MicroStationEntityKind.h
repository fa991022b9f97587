#pragma once
// The kind of a MicroStation V8 element for the point extraction, from the
// element's own type tests: linear (a vertex list) 2, text or text node 33,
// circle 7, anything else 0.
#include "cadlink/EntityKinds.h"
#include "cadlink/Variant.h"

namespace velmora::cadlink {

class Automation;

inline constexpr int kMicroStationOtherElement = 0;

// Throws when the element cannot be asked.
int MicroStationEntityKind(Automation& a, const Variant& element);

}  // namespace velmora::cadlink
