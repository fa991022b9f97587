#pragma once
// FreeCAD as a CAD platform: the add-on "Velmora Link" (tools/freecad) serves
// the link's socket "ole.FreeCAD.Application" inside FreeCAD. Its object model
// (docs/freecad-link.md): the application object, documents, and a document's
// 2D elements read and written in full double precision (never through
// FreeCAD's view or its DXF export, which round).
#include <QString>
#include <optional>
#include <vector>

#include "cadlink/Variant.h"

namespace velmora::cadlink {

class Automation;

inline constexpr char kFreeCadProgId[] = "FreeCAD.Application";
// The add-on version this program speaks to; another is refused.
inline constexpr int kFreeCadAddonVersion = 1;

// Why the add-on answering is not usable (another version): the message to
// show, empty when it is the right one.
QString FreeCadAddonRefusal(const Variant& addonVersion);

// One 2D element of a FreeCAD document, in document axes (x east, y north).
struct FreeCadElement {
  enum class Kind { Line, Wire, Circle, Arc, Point, Text, Block };
  QString name;   // the object's name (unique in the document)
  Kind kind = Kind::Point;
  QString label;  // what FreeCAD's tree shows
  std::vector<double> points;  // x, y, z of each point (arc: centre, start, end)
  double angle = 0;            // rotation about z, degrees (texts, blocks, circles)
  bool closed = false;         // wires
  double radius = 0;           // circles and arcs
  double startAngle = 0, endAngle = 0;  // arcs, degrees in document axes
  QString text;                // texts
  double scale = 1;            // blocks
  QString blockName;           // blocks: the linked object

  size_t PointCount() const { return points.size() / 3; }
};

QString FreeCadKindName(FreeCadElement::Kind kind);
std::optional<FreeCadElement::Kind> FreeCadKindFromName(const QString& name);

// The wire form [name, kind, label, points, angle, extra] and back; nothing
// for a malformed element.
Variant FreeCadElementVariant(const FreeCadElement& element);
std::optional<FreeCadElement> FreeCadElementFromVariant(const Variant& value);

// The elements of a document object; throws AutomationError as every call does.
std::vector<FreeCadElement> ListFreeCadElements(Automation& automation, const Variant& document);
// Writes points and placements as one undo step in FreeCAD; the count written.
// Nothing is written when one element is refused (the error names it).
qint64 UpdateFreeCadElements(Automation& automation, const Variant& document,
                             const std::vector<FreeCadElement>& elements);

}  // namespace velmora::cadlink
