/*
 * Converts FreeCAD 2D elements to and from the six-field list the add-on exchanges, and runs the
 * add-on's Elements and UpdateElements calls on a document. Each element goes out as name, kind
 * name, label, flat point list, angle and an extra value that depends on the kind. Reading checks
 * the shape of that list before it fills a FreeCadElement. Kind names come from one table used in
 * both directions.
 */
#include "cadlink/FreeCad.h"

#include <array>
#include <utility>

#include "cadlink/Automation.h"
#include "common/Messages.h"
#include "cadlink/LinkTexts.h"

namespace velmora::cadlink {

namespace {

// One table serves both directions: a kind missing here gets an empty name on writing and is
// refused on reading.
constexpr std::array<std::pair<FreeCadElement::Kind, const char*>, 7> kKindNames{{
    {FreeCadElement::Kind::Line, "line"},
    {FreeCadElement::Kind::Wire, "wire"},
    {FreeCadElement::Kind::Circle, "circle"},
    {FreeCadElement::Kind::Arc, "arc"},
    {FreeCadElement::Kind::Point, "point"},
    {FreeCadElement::Kind::Text, "text"},
    {FreeCadElement::Kind::Block, "block"},
}};

// Positions in the wire form of an element.
enum ElementField { kName, kKind, kLabel, kPoints, kAngle, kExtra, kFieldCount };

// True for an empty list too, so an element without points passes this check.
bool AllNumbers(const VariantList& values) {
  for (const Variant& value : values)
    if (!value.IsNumber()) return false;
  return true;
}

}  // namespace

QString FreeCadAddonRefusal(const Variant& addonVersion) {
  // Anything but a number equal to kFreeCadAddonVersion is refused. A reported 2 fills the message
  // with "2" and "1"; a missing or non-numeric version fills it with "?" and "1".
  if (addonVersion.IsNumber() && addonVersion.ToInteger() == kFreeCadAddonVersion) return {};
  const QString found = addonVersion.IsNumber() ? QString::number(addonVersion.ToInteger())
                                                : QStringLiteral("?");
  return FillPercentS(QString::fromStdString(TranslateMessage("FreeCadAddonVersion")),
                      {found, QString::number(kFreeCadAddonVersion)});
}

QString FreeCadKindName(FreeCadElement::Kind kind) {
  for (const auto& [k, name] : kKindNames)
    if (k == kind) return QString::fromLatin1(name);
  return {};
}

std::optional<FreeCadElement::Kind> FreeCadKindFromName(const QString& name) {
  for (const auto& [kind, text] : kKindNames)
    if (name == QLatin1String(text)) return kind;
  return std::nullopt;
}

Variant FreeCadElementVariant(const FreeCadElement& e) {
  VariantList points;
  for (double value : e.points) points.append(value);
  Variant extra;
  // Lines and points carry an empty extra value. A wire carries its closed flag and a text its
  // string, while circles, arcs and blocks carry a list.
  switch (e.kind) {
    case FreeCadElement::Kind::Wire: extra = e.closed; break;
    case FreeCadElement::Kind::Circle: extra = VariantList{e.radius}; break;
    case FreeCadElement::Kind::Arc:
      extra = VariantList{e.radius, e.startAngle, e.endAngle};
      break;
    case FreeCadElement::Kind::Text: extra = e.text; break;
    case FreeCadElement::Kind::Block: extra = VariantList{e.scale, e.blockName}; break;
    default: break;
  }
  return VariantList{e.name, FreeCadKindName(e.kind), e.label, points, e.angle, extra};
}

std::optional<FreeCadElement> FreeCadElementFromVariant(const Variant& value) {
  const VariantList& fields = value.ToList();
  // A malformed element is rejected whole rather than repaired. That covers a wrong field count,
  // an unknown kind name, or a point list that is not whole x, y, z triples of numbers (7 values,
  // for example).
  if (fields.size() != kFieldCount) return std::nullopt;
  const auto kind = FreeCadKindFromName(fields[kKind].ToString());
  const VariantList& points = fields[kPoints].ToList();
  if (!kind || points.size() % 3 != 0 || !AllNumbers(points)) return std::nullopt;
  FreeCadElement e;
  e.name = fields[kName].ToString();
  e.kind = *kind;
  e.label = fields[kLabel].ToString();
  for (const Variant& p : points) e.points.push_back(p.ToDouble());
  e.angle = fields[kAngle].ToDouble();
  const Variant& extra = fields[kExtra];
  const VariantList& list = extra.ToList();
  switch (e.kind) {
    case FreeCadElement::Kind::Wire: e.closed = extra.ToBool(); break;
    case FreeCadElement::Kind::Circle:
    case FreeCadElement::Kind::Arc:
      // A circle needs at least its radius, and an arc needs its radius plus both angles, all
      // numbers. Values beyond those are ignored.
      if (list.isEmpty() || !AllNumbers(list)) return std::nullopt;
      e.radius = list[0].ToDouble();
      if (e.kind == FreeCadElement::Kind::Arc) {
        if (list.size() < 3) return std::nullopt;
        e.startAngle = list[1].ToDouble();
        e.endAngle = list[2].ToDouble();
      }
      break;
    case FreeCadElement::Kind::Text: e.text = extra.ToString(); break;
    case FreeCadElement::Kind::Block:
      // A block list shorter than two leaves scale at 1 and the block name empty instead of
      // failing.
      if (list.size() >= 2) {
        e.scale = list[0].ToDouble(1);
        e.blockName = list[1].ToString();
      }
      break;
    default: break;
  }
  return e;
}

std::vector<FreeCadElement> ListFreeCadElements(Automation& automation, const Variant& document) {
  std::vector<FreeCadElement> elements;
  const Variant listed = automation.Call(document, QStringLiteral("Elements"));
  for (const Variant& item : listed.ToList()) {
    auto element = FreeCadElementFromVariant(item);
    // One malformed element fails the whole listing with a protocol error, so the caller never
    // gets a partial list.
    if (!element)
      throw AutomationError(LinkError::Protocol, QStringLiteral("a malformed FreeCAD element"));
    elements.push_back(std::move(*element));
  }
  return elements;
}

qint64 UpdateFreeCadElements(Automation& automation, const Variant& document,
                             const std::vector<FreeCadElement>& elements) {
  VariantList records;
  for (const FreeCadElement& element : elements) records.append(FreeCadElementVariant(element));
  // The count comes from the add-on's answer, not from the size of `elements`.
  return automation.Call(document, QStringLiteral("UpdateElements"), {Variant(records)})
      .ToInteger();
}

}  // namespace velmora::cadlink
