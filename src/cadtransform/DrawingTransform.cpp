/*
 * Chooses the route for the link's program after EnsureCadLink and runs the matching transform,
 * returning its report.
 */
#include "cadtransform/DrawingTransform.h"

#include "cadlink/CadLink.h"
#include "cadtransform/FreeCadWalk.h"
#include "cadtransform/LispWalk.h"

namespace velmora::cadtransform {

DrawingTransformReport TransformOpenDrawing(DrawingTransformContext& context) {
  cadlink::CadLink& link = context.link;
  link.EnsureCadLink();
  const DrawingRoute route = ChooseDrawingRoute(link);
  DrawingTransformReport report;
  switch (route) {
    case DrawingRoute::ActiveX: report = TransformByActiveX(context); break;
    case DrawingRoute::Basic: report = TransformByBasic(context); break;
    case DrawingRoute::Vba: report = TransformByVba(context); break;
    case DrawingRoute::FreeCad: report = TransformByFreeCad(context); break;
    case DrawingRoute::LispWalk: report = TransformByLispWalk(context); break;
    case DrawingRoute::Com: report = TransformByCom(context); break;
    case DrawingRoute::None: break;
  }
  // With None the report stays at its defaults (not started, nothing changed); the route is
  // written last, so every report names the route that was chosen.
  report.route = route;
  return report;
}

}  // namespace velmora::cadtransform
