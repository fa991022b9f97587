/*
 * Measures how a point transformation moves, turns and scales the drawing, either locally at one
 * point from a short segment to the north, or over a box by fitting a Helmert similarity to its
 * four transformed corners. Both call Transform with (northing, easting) and swap the result back
 * into CAD x and y. A failed transform leaves the result's ok flag false.
 */
#include "drawing/LocalSimilarity.h"

#include <array>
#include <cmath>
#include <numbers>

#include "controlpoints/Helmert.h"

namespace velmora {

LocalSimilarity MeasureLocalSimilarity(PointTransform& transform, double x, double y, double d) {
  LocalSimilarity result;
  const TransformedPoint p1 = transform.Transform(y, x);
  const TransformedPoint p2 = transform.Transform(y + d, x);
  if (!p1.ok || !p2.ok || !(d > 0)) return result;
  // The transformation returns the northing in x and the easting in y, so the two are swapped back
  // into CAD x and y here.
  const double x1 = p1.y, y1 = p1.x, x2 = p2.y, y2 = p2.x;
  // atan2(dx, dy) is the image segment's angle from north, clockwise, and negating it makes it
  // counter-clockwise; an image running due east (dx 10, dy 0) gives atan2 = π/2 and a rotation of
  // -π/2.
  result.rotation = -std::atan2(x2 - x1, y2 - y1);
  // Image length over source length: an image 20 long for d = 10 gives a scale of 2.
  result.scale = std::hypot(x2 - x1, y2 - y1) / d;
  result.x = x1;
  result.y = y1;
  result.shiftX = x1 - x;
  result.shiftY = y1 - y;
  result.ok = true;
  return result;
}

CadBox WidenNarrowBox(CadBox box) {
  if (box.max.x - box.min.x < kNarrowBoxExtent) {
    box.min.x -= kBoxWidening;
    box.max.x += kBoxWidening;
  }
  if (box.max.y - box.min.y < kNarrowBoxExtent) {
    box.min.y -= kBoxWidening;
    box.max.y += kBoxWidening;
  }
  return box;
}

double BoxSimilarity::DrawingRotation() const {
  // Degrees to radians, with the sign flipped because the fit's angle is clockwise.
  return -rotationDegrees * std::numbers::pi / 180;
}

BoxSimilarity FitBoxSimilarity(PointTransform& transform, const CadBox& given) {
  BoxSimilarity result;
  // A point at (3, 4) would give four equal corners; widened, it becomes the square from (-2, -1)
  // to (8, 9).
  const CadBox box = WidenNarrowBox(given);
  const std::array<CadPoint3, 4> corners{{{box.min.x, box.min.y, 0},
                                          {box.max.x, box.min.y, 0},
                                          {box.max.x, box.max.y, 0},
                                          {box.min.x, box.max.y, 0}}};
  std::array<ControlPoint, 4> pairs;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const TransformedPoint t = transform.Transform(corners[i].y, corners[i].x);
    if (!t.ok) return result;
    // Control points take X as the northing and Y as the easting, the same order the
    // transformation uses.
    pairs[i].Xp = corners[i].y;
    pairs[i].Yp = corners[i].x;
    pairs[i].Xw = t.x;
    pairs[i].Yw = t.y;
  }
  const HelmertResult fit = FitHelmert(pairs);
  if (!fit.ok) return result;
  result.scale = static_cast<double>(fit.Scale);
  result.rotationDegrees = static_cast<double>(fit.Angle);
  result.residual = static_cast<double>(fit.accuracy.mt);
  // The fit names coordinates X north and Y east, so its Y values fill the x fields and its X
  // values fill the y fields.
  result.sourceX = static_cast<double>(fit.mYp);
  result.sourceY = static_cast<double>(fit.mXp);
  result.targetX = static_cast<double>(fit.b0);
  result.targetY = static_cast<double>(fit.a0);
  result.ok = true;
  return result;
}

}  // namespace velmora
