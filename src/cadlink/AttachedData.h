#pragma once
// The program's own attached data of an element (or of the drawing) in the CAD
// program: MicroStation V8's user attribute data (or the ".zmb" store beside
// the design file), the AutoCAD family's extended data.
#include <QString>
#include <string>

#include "cadlink/Variant.h"

namespace velmora::cadlink {

class CadLink;

// The program's application name of attached data.
inline constexpr const char* kOwnApplicationName = "ZELMAT";

struct AttachedData {
  std::string text;
  bool found = false;  // false: not read (no data, no OLE Automation, the CAD program failed)
};

// The attached data of `appName` on `element` (the drawing's own when
// `element` is empty), only with the link setting to use OLE Automation:
// MicroStation V8 the values of all items joined, or, when the design file has
// a ".zmb" store beside it, the store's text under the element's ID; the
// AutoCAD family the values after the application name joined (MSG40 as
// "key=value;key=value").
AttachedData ReadXData(CadLink& link, const Variant& element, const QString& appName);

}  // namespace velmora::cadlink
