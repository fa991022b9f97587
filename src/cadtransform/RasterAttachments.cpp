/*
 * Re-georeferences each raster attachment of the active drawing over automation. It reaches the
 * raster collection through the application object's RasterManager and reads each raster's
 * GeoReference origin, extents and rotation. It passes them with the context's transformation and
 * the offsets to TransformRasterGeoreference, then writes the moved values back. RasterRun tallies
 * rasters moved and rasters left. A failure on one raster is counted and the loop goes on, so one
 * bad attachment does not stop the rest.
 */
#include "cadtransform/RasterAttachments.h"

#include <exception>

#include "cadlink/Automation.h"
#include "cadlink/CadLink.h"
#include "drawing/RasterGeoreference.h"

namespace velmora::cadtransform {

using cadlink::Variant;
using cadlink::VariantList;

RasterRun RegeoreferenceRasters(DrawingTransformContext& context, double offX, double offY) {
  RasterRun run;
  cadlink::Automation& automation = context.automation;
  const Variant& app = context.link.app;
  // Without an application object there is nothing to ask, and the run returns with both counts
  // zero.
  if (app.IsEmpty()) return run;
  qint64 count = 0;
  Variant rasters;
  try {
    rasters = automation.Get(automation.Get(app, QStringLiteral("RasterManager")), QStringLiteral("Rasters"));
    count = automation.Get(rasters, QStringLiteral("Count")).ToInteger(0);
  } catch (const std::exception&) {
    return run;  // no raster manager: nothing attached
  }
  // The collection is indexed from 1 to Count, so a count of 3 asks Item(1), Item(2) and Item(3);
  // a count of 0 runs no pass.
  for (qint64 i = 1; i <= count; ++i) {
    try {
      const Variant geo = automation.Get(automation.Call(rasters, QStringLiteral("Item"), {Variant(i)}),
                                         QStringLiteral("GeoReference"));
      const VariantList origin = automation.Get(geo, QStringLiteral("Origin")).ToList();
      // An origin with fewer than two coordinates cannot be placed, so the raster is counted as
      // left.
      if (origin.size() < 2) {
        ++run.left;
        continue;
      }
      RasterGeoreference raster;
      // A two-value origin gets z = 0.
      raster.origin = {origin[0].ToDouble(), origin[1].ToDouble(), origin.size() > 2 ? origin[2].ToDouble() : 0};
      raster.width = automation.Get(geo, QStringLiteral("ExtentX")).ToDouble();
      raster.height = automation.Get(geo, QStringLiteral("ExtentY")).ToDouble();
      raster.rotation = automation.Get(geo, QStringLiteral("Rotation")).ToDouble();
      const auto moved = TransformRasterGeoreference(raster, context.transform, offX, offY);
      // An empty result means the transformation cannot take this raster; nothing is written to
      // it.
      if (!moved) {
        ++run.left;
        continue;
      }
      // The four properties are set one after another; a throw partway leaves the earlier ones
      // written and counts the raster as left.
      automation.Set(geo, QStringLiteral("Origin"), cadlink::PointVariant(moved->origin.x, moved->origin.y, moved->origin.z));
      automation.Set(geo, QStringLiteral("ExtentX"), Variant(moved->width));
      automation.Set(geo, QStringLiteral("ExtentY"), Variant(moved->height));
      automation.Set(geo, QStringLiteral("Rotation"), Variant(moved->rotation));
      ++run.moved;
    } catch (const std::exception&) {
      ++run.left;
    }
  }
  return run;
}

}  // namespace velmora::cadtransform
