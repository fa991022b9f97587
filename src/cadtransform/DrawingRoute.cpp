#include "cadtransform/DrawingRoute.h"

namespace velmora::cadtransform {

DrawingRoute ChooseDrawingRoute(int platform, int versionCode, const QString& cadName,
                                double cadVersion, const cadlink::LinkSettings& settings) {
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
  if (platform == 2 && cadVersion >= kFirstMicroStationCom) return DrawingRoute::Com;
  if (platform == 1 || platform == 2) return DrawingRoute::Basic;
  return DrawingRoute::None;
}

}  // namespace velmora::cadtransform
