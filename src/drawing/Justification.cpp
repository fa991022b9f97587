#include "drawing/Justification.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "common/Geometry.h"

namespace velmora {
namespace {

using namespace justification;

// MicroStation justification number -> model code; numbers not listed are left-baseline.
constexpr std::array<std::pair<std::int32_t, std::int32_t>, 16> kDumpJustifications{{
    {0, kLeft + kTop}, {3, kLeft + kTop},
    {1, kLeft + kMiddle}, {4, kLeft + kMiddle},
    {6, kCentre + kTop},
    {7, kCentre + kMiddle},
    {8, kCentre + kBaseline},
    {9, kRight + kTop}, {12, kRight + kTop},
    {10, kRight + kMiddle}, {13, kRight + kMiddle},
    {11, kRight + kBaseline}, {14, kRight + kBaseline},
    {16, kLeft + kBottom},
    {20, kCentre + kBottom},
    {24, kRight + kBottom},
}};

// AutoCAD TEXT: rows horizontal 0 left, 1 centre, 2 right; columns vertical
// 0 baseline, 1 bottom, 2 middle, 3 top.
constexpr std::int32_t kTextJustifications[3][4] = {
    {kLeft + kBaseline, kLeft + kBottom, kLeft + kMiddle, kLeft + kTop},
    {kCentre + kBaseline, kCentre + kBottom, kCentre + kMiddle, kCentre + kTop},
    {kRight + kBaseline, kRight + kBottom, kRight + kMiddle, kRight + kTop},
};
constexpr std::int32_t kTextHorizontalMiddle = 4;  // AutoCAD "middle": centred both ways

// AutoCAD MTEXT attachment points 1..9: top, middle, bottom rows of left, centre, right.
constexpr std::int32_t kMTextAttachments[9] = {
    kLeft + kTop,    kCentre + kTop,    kRight + kTop,
    kLeft + kMiddle, kCentre + kMiddle, kRight + kMiddle,
    kLeft + kBottom, kCentre + kBottom, kRight + kBottom,
};

// Classic MicroStation numbers found from the sample text's geometry.
constexpr std::int32_t kClassicCentreMiddle = 7;
constexpr std::int32_t kClassicLeftBaseline = 2;
constexpr std::int32_t kClassicRightBaseline = 11;
constexpr std::int32_t kClassicCentreBaseline = 8;
constexpr double kGradsPerRadian = 200 / std::numbers::pi;
constexpr double kFullCircleGrads = 400;
constexpr double kHeightToTolerance = 20;  // tolerance = character height / 20
// Direction of the origin seen from the range centre, in grads from straight
// up (clockwise), to the classic number: within one grad of straight up it is
// centre-top; otherwise the first bound the direction is below wins.
constexpr double kStraightUpGrads = 1;
constexpr std::int32_t kClassicStraightUp = 6;
constexpr std::array<std::pair<double, std::int32_t>, 7> kClassicByDirection{{
    {99, 9}, {101, 10}, {199, 24}, {201, 20}, {299, 16}, {301, 1}, {399, 0},
}};

}  // namespace

std::int32_t MapDumpJustification(std::int32_t number) {
  for (const auto& [dump, code] : kDumpJustifications)
    if (dump == number) return code;
  return kLeft + kBaseline;
}

std::optional<std::int32_t> MapTextJustification(std::int32_t horizontal, std::int32_t vertical) {
  if (horizontal == kTextHorizontalMiddle) return kCentre + kMiddle;
  if (horizontal < 0 || horizontal > 2) return kLeft + kBaseline;
  if (vertical < 0 || vertical > 3) return std::nullopt;
  return kTextJustifications[horizontal][vertical];
}

std::optional<std::int32_t> MapMTextAttachment(std::int32_t attachment) {
  if (attachment < 1 || attachment > 9) return std::nullopt;
  return kMTextAttachments[attachment - 1];
}

std::int32_t DeriveClassicJustification(const CadPoint3& origin, const CadPoint3& low, const CadPoint3& high,
                                        double characterHeight) {
  const double cx = (low.x + high.x) / 2;
  const double cy = (low.y + high.y) / 2;
  const double tolerance = characterHeight / kHeightToTolerance;
  const auto near = [&](double x, double y) { return Distance2DDouble(origin.x, origin.y, x, y) < tolerance; };
  if (near(cx, cy)) return kClassicCentreMiddle;
  if (near(low.x, low.y)) return kClassicLeftBaseline;
  if (near(high.x, low.y)) return kClassicRightBaseline;
  if (near(cx, low.y)) return kClassicCentreBaseline;
  // atan2 of (dx, dy): 0 straight up, a quarter turn to the right.
  const double grads =
      static_cast<double>(PositiveMod(true, std::atan2(origin.x - cx, origin.y - cy) * kGradsPerRadian, kFullCircleGrads));
  if (grads < kStraightUpGrads || grads >= kFullCircleGrads - kStraightUpGrads) return kClassicStraightUp;
  for (const auto& [bound, number] : kClassicByDirection)
    if (grads < bound) return number;
  return kClassicStraightUp;
}

}  // namespace velmora
