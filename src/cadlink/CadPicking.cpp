#include "cadlink/CadPicking.h"

#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/FreeCadRoutes.h"
#include "cadlink/Platforms.h"

namespace velmora::cadlink {

CadPicking::CadPicking(CadLink& link) : link_(link) {}

PickedPoint CadPicking::PickPoint(const QString& prompt) {
  if (link_.platform == kFreeCad) return FreeCadPickPoint(link_, prompt);
  return {kNotPossible};
}
PickedRectangle CadPicking::PickRectangle(const QString& prompt) {
  if (link_.platform == kFreeCad) return FreeCadPickRectangle(link_, prompt);
  return {kNotPossible};
}
PickedElement CadPicking::PickElement(const QString& prompt) {
  if (link_.platform == kFreeCad) return pickedElement = FreeCadPickElement(link_, prompt);
  PickedElement none;
  none.result = kNotPossible;
  return none;
}
int CadPicking::ZoomToPoint(const QString&, double x, double y, double z) {
  if (link_.platform == kFreeCad) return FreeCadZoomToPoint(link_, x, y, z);
  return kNotPossible;
}
int CadPicking::ZoomToWindow(double x1, double y1, double x2, double y2) {
  if (link_.platform == kFreeCad) return FreeCadZoomToWindow(link_, x1, y1, x2, y2);
  return kNotPossible;
}
DrawingExtents CadPicking::GetDrawingExtents() {
  if (link_.platform == kFreeCad) return FreeCadDrawingExtents(link_);
  return {};
}
DrawingSamplePoint CadPicking::GetDrawingSamplePoint() {
  if (link_.platform == kFreeCad) return FreeCadDrawingSamplePoint(link_);
  return {};
}

void CadPicking::ForgetLispRoutines() {
  pointRoutineLoaded_ = rectangleRoutineLoaded_ = elementRoutineLoaded_ = false;
}

}  // namespace velmora::cadlink
