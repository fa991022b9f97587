#pragma once
// Text justification codes of the drawing model: a horizontal part (left 0,
// right 2, centre 6) plus a vertical part (top 0, bottom 8, middle 24,
// baseline 25). Left-baseline is 25, centre-middle 30, right-bottom 10.
#include <cstdint>
#include <optional>

#include "drawing/CadPoint3.h"

namespace velmora {

namespace justification {
constexpr std::int32_t kLeft = 0;
constexpr std::int32_t kRight = 2;
constexpr std::int32_t kCentre = 6;
constexpr std::int32_t kTop = 0;
constexpr std::int32_t kBottom = 8;
constexpr std::int32_t kMiddle = 24;
constexpr std::int32_t kBaseline = 25;
}  // namespace justification

// A MicroStation justification number of the element dump as a model code;
// numbers without a mapping (2 and 5 among them) are left-baseline.
std::int32_t MapDumpJustification(std::int32_t number);

// An AutoCAD TEXT or ATTRIB justification from its horizontal (group 72) and
// vertical (73, or 74 for ATTRIB) numbers; nullopt leaves the text's code as it was.
std::optional<std::int32_t> MapTextJustification(std::int32_t horizontal, std::int32_t vertical);

// An AutoCAD MTEXT attachment point 1..9 (group 71); nullopt for any other.
std::optional<std::int32_t> MapMTextAttachment(std::int32_t attachment);

// The MicroStation justification number (classic numbering) of a text whose
// object model reports a number of 101 or more, found from a sample text made
// like it: `origin` and the range corners `low`, `high` of the sample, and the
// text's character height.
std::int32_t DeriveClassicJustification(const CadPoint3& origin, const CadPoint3& low, const CadPoint3& high,
                                        double characterHeight);

}  // namespace velmora
