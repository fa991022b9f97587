#pragma once
// Which way the open drawing is transformed on the current CAD platform.
#include <QString>

#include "cadlink/LinkSettings.h"

namespace velmora::cadlink {
class CadLink;
}

namespace velmora::cadtransform {

enum class DrawingRoute {
  None,     // no platform that can transform a drawing
  Basic,    // MicroStation BASIC analysis and transformation macros
  Com,      // MicroStation 10 and later: the program walks the elements over COM
  Vba,      // the CAD-link VBA macro "ThisDrawing.Transform" calls back per point
  ActiveX,  // the program walks model space; LISP moves what ActiveX cannot
  FreeCad,  // the add-on Velmora Link lists the elements and writes them back
  LispWalk, // typed LISP only: ZM_DUMP read, transformed here, written back by LISP
};

// The version code of the AutoCAD release whose VBA route is never taken.
inline constexpr int kNoVbaTransformVersion = 222;
inline constexpr double kFirstMicroStationCom = 10;

DrawingRoute ChooseDrawingRoute(int platform, int versionCode, const QString& cadName,
                                double cadVersion, const cadlink::LinkSettings& settings);
// The route of the link's program: the LISP walk for an AutoLISP program
// reached by typed text only (cadlink/LispOnlyProgram.h), else as above.
DrawingRoute ChooseDrawingRoute(const cadlink::CadLink& link);

}  // namespace velmora::cadtransform
