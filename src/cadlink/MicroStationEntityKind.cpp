/*
 * Maps a MicroStation element to a point-extraction kind by asking its own type tests in turn. The
 * first test that holds wins, so a vertex list outranks text, and an ellipse counts as a circle
 * only when IsCircular also holds.
 */
#include "cadlink/MicroStationEntityKind.h"

#include "cadlink/Automation.h"

namespace velmora::cadlink {

int MicroStationEntityKind(Automation& a, const Variant& element) {
  if (a.Get(element, QStringLiteral("IsVertexList")).ToBool()) return kEntity3dPolyline;
  if (a.Get(element, QStringLiteral("IsTextElement")).ToBool()) return kEntityText;
  if (a.Get(element, QStringLiteral("IsTextNodeElement")).ToBool()) return kEntityText;
  if (a.Get(element, QStringLiteral("IsEllipseElement")).ToBool() && a.Get(element, QStringLiteral("IsCircular")).ToBool())
    return kEntityCircle;
  return kMicroStationOtherElement;
}

}  // namespace velmora::cadlink
