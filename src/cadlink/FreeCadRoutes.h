#pragma once
// The FreeCAD routes of the link's operations (platform code 70): the
// application object with its add-on checked, and picking and view control
// through the add-on's document object. Points are given and taken in the
// link's order (X = northing = FreeCAD's y, Y = easting = FreeCAD's x).
#include <QString>

#include "cadlink/CadPicking.h"
#include "cadlink/Variant.h"

namespace velmora::cadlink {

class CadLink;

// How long a pick waits for the user in FreeCAD, as the other platforms' waits.
inline constexpr int kFreeCadPickSeconds = 15;

// The add-on's application object, or an empty variant when no FreeCAD with
// the add-on answers or its add-on is of another version (then the link says
// so when it may show messages).
Variant FreeCadApplication(CadLink& link);

PickedPoint FreeCadPickPoint(CadLink& link, const QString& prompt);
PickedRectangle FreeCadPickRectangle(CadLink& link, const QString& prompt);
PickedElement FreeCadPickElement(CadLink& link, const QString& prompt);
int FreeCadZoomToPoint(CadLink& link, double x, double y, double z);
int FreeCadZoomToWindow(CadLink& link, double x1, double y1, double x2, double y2);
DrawingExtents FreeCadDrawingExtents(CadLink& link);

}  // namespace velmora::cadlink
