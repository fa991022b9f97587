/*
 * Maps the platform code, version code, program name, version and link settings to the route that
 * transforms the open drawing; the link overload first handles programs reached only by typed
 * LISP.
 */
#include "cadtransform/DrawingRoute.h"

#include "cadlink/CadLink.h"
#include "cadlink/LispOnlyProgram.h"

namespace velmora::cadtransform {

DrawingRoute ChooseDrawingRoute(int platform, int versionCode, const QString& cadName,
                                double cadVersion, const cadlink::LinkSettings& settings) {
  // On platform codes 11, 12 and 21 VBA needs the macro both used and preferred and a version code
  // other than kNoVbaTransformVersion; on 12 it also needs the exact cadName tested below. For
  // example, platform 12 with another name and VBA wanted still gives ActiveX.
  if (platform == 11 || platform == 12 || platform == 21) {
    const bool vba = settings.useVbaMacro && settings.preferVbaMacro &&
                     versionCode != kNoVbaTransformVersion;
    if (!vba) return DrawingRoute::ActiveX;
    if (platform == 12) {
      return cadName == QLatin1String("Bricscad") ? DrawingRoute::Vba : DrawingRoute::ActiveX;
    }
    return DrawingRoute::Vba;
  }
  if (platform == 70) return DrawingRoute::FreeCad;  // FreeCAD with Velmora Link
  // Platform 2 from version 10 takes COM; platform 2 below version 10, and platform 1 at any
  // version, take Basic.
  if (platform == 2 && cadVersion >= kFirstMicroStationCom) return DrawingRoute::Com;
  if (platform == 1 || platform == 2) return DrawingRoute::Basic;
  return DrawingRoute::None;
}

DrawingRoute ChooseDrawingRoute(const cadlink::CadLink& link) {
  // A LISP-only link never reaches the platform tests: it gets LispWalk when WorksByTypedText
  // allows that route, and None otherwise.
  if (link.lispOnly)
    return cadlink::WorksByTypedText(cadlink::LinkRoute::LispWalk) ? DrawingRoute::LispWalk : DrawingRoute::None;
  return ChooseDrawingRoute(link.platform, link.versionCode, link.cadName, link.cadVersionNumber,
                            link.settings);
}

}  // namespace velmora::cadtransform
