#include "cadtransform/DrawingTransform.h"

#include "cadlink/CadLink.h"
#include "cadtransform/FreeCadWalk.h"

namespace velmora::cadtransform {

DrawingTransformReport TransformOpenDrawing(DrawingTransformContext& context) {
  cadlink::CadLink& link = context.link;
  link.EnsureCadLink();
  const DrawingRoute route = ChooseDrawingRoute(link.platform, link.versionCode, link.cadName,
                                                link.cadVersionNumber, link.settings);
  DrawingTransformReport report;
  switch (route) {
    case DrawingRoute::ActiveX: report = TransformByActiveX(context); break;
    case DrawingRoute::FreeCad: report = TransformByFreeCad(context); break;
    // The MicroStation macro and COM walks and the VBA request are not built:
    // the drawing stays as it was and the report says so (started false).
    case DrawingRoute::Basic:
    case DrawingRoute::Com:
    case DrawingRoute::Vba:
    case DrawingRoute::None: break;
  }
  report.route = route;
  return report;
}

}  // namespace velmora::cadtransform
