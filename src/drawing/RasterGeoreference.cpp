/*
 * Moves a raster's georeference through a point transformation by transforming its four corners.
 * The origin, width and height come straight from the moved corners. The rotation changes by the
 * angle of a Helmert fit over the four corner pairs.
 */
#include "drawing/RasterGeoreference.h"

#include <array>
#include <cmath>
#include <numbers>

#include "controlpoints/Helmert.h"

namespace velmora {

std::optional<RasterGeoreference> TransformRasterGeoreference(const RasterGeoreference& raster,
                                                              PointTransform& transform, double offX,
                                                              double offY) {
  const double c = std::cos(raster.rotation), s = std::sin(raster.rotation);
  const double x = raster.origin.x, y = raster.origin.y;
  // With rotation 0, width 100 and height 50, the corners are (x, y), (x+100, y), (x+100, y+50)
  // and (x, y+50). The height vector is the width vector turned a quarter counter-clockwise.
  const double wx = raster.width * c, wy = raster.width * s;     // along the raster
  const double hx = -raster.height * s, hy = raster.height * c;  // across it
  const std::array<CadPoint3, 4> corners{{{x, y, 0}, {x + wx, y + wy, 0}, {x + wx + hx, y + wy + hy, 0}, {x + hx, y + hy, 0}}};
  std::array<ControlPoint, 4> pairs;
  std::array<CadPoint3, 4> moved;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const TransformedPoint t = transform.Transform(corners[i].y, corners[i].x);
    if (!t.ok) return std::nullopt;
    // The transformed northing and easting are swapped back into CAD x and y. The offset is added
    // after transforming, and z keeps the origin's value.
    moved[i] = {t.y + offX, t.x + offY, raster.origin.z};
    pairs[i].Xp = corners[i].y;
    pairs[i].Yp = corners[i].x;
    // Each pair's target already includes the offset, so the shift goes into the fit's translation
    // and leaves its angle unchanged.
    pairs[i].Xw = moved[i].y;
    pairs[i].Yw = moved[i].x;
  }
  const HelmertResult fit = FitHelmert(pairs);
  if (!fit.ok) return std::nullopt;
  RasterGeoreference out;
  out.origin = moved[0];
  // Measured on the moved corners, width and height take on the transformation's scale, which may
  // differ between the two axes.
  out.width = std::hypot(moved[1].x - moved[0].x, moved[1].y - moved[0].y);
  out.height = std::hypot(moved[3].x - moved[0].x, moved[3].y - moved[0].y);
  // the fit's angle turns northings towards eastings: clockwise in the drawing
  out.rotation = raster.rotation - static_cast<double>(fit.Angle) * std::numbers::pi / 180;
  return out;
}

}  // namespace velmora
