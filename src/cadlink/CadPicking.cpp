#include "cadlink/CadPicking.h"

#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"

namespace velmora::cadlink {

CadPicking::CadPicking(CadLink& link) : link_(link) {}

PickedPoint CadPicking::PickPoint(const QString&) { return {kNotPossible}; }
PickedRectangle CadPicking::PickRectangle(const QString&) { return {kNotPossible}; }
PickedElement CadPicking::PickElement(const QString&) {
  PickedElement none;
  none.result = kNotPossible;
  return none;
}
int CadPicking::ZoomToPoint(const QString&, double, double, double) { return kNotPossible; }
int CadPicking::ZoomToWindow(double, double, double, double) { return kNotPossible; }
DrawingExtents CadPicking::GetDrawingExtents() { return {}; }
DrawingSamplePoint CadPicking::GetDrawingSamplePoint() { return {}; }

void CadPicking::ForgetLispRoutines() {
  pointRoutineLoaded_ = rectangleRoutineLoaded_ = elementRoutineLoaded_ = false;
}

}  // namespace velmora::cadlink
