/*
 * Writes the points dump text for TurboCAD, DesignCAD and CorelDRAW through automation calls. Each
 * function first gathers the objects in scope with Items: the whole drawing, the selection, or the
 * trailing run on one layer. It returns nullopt when that step throws or no automation exists. It
 * then reads each wanted object's vertices, or its first point with a text or name, and appends
 * lines to one string. A record is appended only once it is complete, so an object that throws
 * midway leaves nothing behind.
 */
#include "cadlink/PointsDumpOtherCads.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "cadlink/Automation.h"
#include "cadlink/CadLink.h"
#include "cadlink/DrawingPoints.h"
#include "common/Numbers.h"
#include "drawing/PointsDump.h"

namespace velmora::cadlink {
namespace {

// Vertices read from one entity at most (the dump's own limit).
constexpr int kMaxEntityPoints = 9999;
// DesignCAD's entity types.
constexpr qint64 kDcadLine = 10;
constexpr qint64 kDcadFirstText = 400;
constexpr qint64 kDcadLastText = 402;
constexpr qint64 kDcadSymbol = 300;
constexpr int kDcadFirstPoint = 1;  // DesignCAD counts an entity's points from 1
// CorelDRAW's shape types; its collections count from 1.
constexpr qint64 kCorelCurve = 3;
constexpr qint64 kCorelText = 6;
constexpr qint64 kCorelConnector = 19;
constexpr int kCorelFirstItem = 1;
constexpr int kCorelDecimals = 10;
constexpr const char* kCorelNoLevel = " 0 0";  // z and level of every CorelDRAW record
constexpr const char* kUnreadableText = "?";

QString Name(const char* member) { return QString::fromLatin1(member); }

// Both line kinds write vertices; the other kinds write one point plus a name.
bool Lines(int kind) { return kind == kDumpTwoPointLines || kind == kDumpLineVertices; }

// The vertices to write of an element with `count` of them.
int VerticesToWrite(int kind, int count) {
  // e.g. count 5 gives 2 for two-point lines and 5 for other kinds; no kind writes more than 9999.
  const int limit = kind == kDumpTwoPointLines ? 2 : kMaxEntityPoints;
  return count < limit ? count : limit;
}

std::string Line(const std::string& text) { return text + "\n"; }

// Items `base` .. `base + count - 1` of a collection; with `lastGroup` only the
// trailing run on the layer of the last item, in order.
std::vector<Variant> Items(Automation& a, const Variant& collection, int base, bool lastGroup,
                           const std::function<QString(const Variant&)>& layerOf) {
  const int count = static_cast<int>(a.Get(collection, Name("Count")).ToInteger());
  std::vector<Variant> items;
  if (!lastGroup) {
    for (int i = 0; i < count; ++i) items.push_back(a.Call(collection, Name("Item"), {base + i}));
    return items;
  }
  QString layer;
  // Walks back from the last item while the layer matches the last item's, stopping at the first
  // other layer, then reverses to restore order. e.g. layers A, B, B from base 0 give items 1 and
  // 2. layerOf is called only on this path.
  for (int i = count - 1; i >= 0; --i) {
    Variant item = a.Call(collection, Name("Item"), {base + i});
    const QString own = layerOf(item);
    if (i == count - 1) layer = own;
    else if (own != layer) break;
    items.push_back(std::move(item));
  }
  std::reverse(items.begin(), items.end());
  return items;
}

CadPoint3 PointOf(Automation& a, const Variant& point, const char* x, const char* y, const char* z) {
  // A null z name gives z 0, as for CorelDRAW's two-dimensional positions.
  return {a.Get(point, Name(x)).ToDouble(), a.Get(point, Name(y)).ToDouble(), z ? a.Get(point, Name(z)).ToDouble() : 0};
}

}  // namespace

std::optional<std::string> TurboCadPointsDump(CadLink& link, int kind, int scope) {
  Automation* a = link.Services().automation;
  if (!a) return std::nullopt;
  std::vector<Variant> graphics;
  try {
    const auto layerOf = [a](const Variant& g) { return a->Get(a->Get(g, Name("Layer")), Name("Name")).ToString(); };
    // The selection is taken whole; kPointsLastGroup narrows only the Graphics collection.
    graphics = scope == kPointsSelection
                   ? Items(*a, a->Get(link.doc, Name("Selection")), 0, false, layerOf)
                   : Items(*a, a->Get(link.doc, Name("Graphics")), 0, scope == kPointsLastGroup, layerOf);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::string out;
  for (const Variant& g : graphics) {
    try {
      const QString type = a->Get(g, Name("Type")).ToString().toUpper();
      // The type is compared upper-cased, so these names match in any letter case.
      const bool wanted = (type == u"GRAPHIC" && Lines(kind)) || (type == u"TEXT" && kind == kDumpTexts) ||
                          (type == u"INSERT" && kind == kDumpCells) ||
                          (type == u"TCW30POINT" && kind == kDumpPointElements);
      if (!wanted) continue;
      const Variant vertices = a->Get(g, Name("Vertices"));
      const int count = static_cast<int>(a->Get(vertices, Name("Count")).ToInteger());
      // Skips a graphic with no vertices before vertex(0) is read.
      if (count < 1) continue;
      const auto vertex = [&](int i) { return PointOf(*a, a->Call(vertices, Name("Item"), {i}), "X", "Y", "Z"); };
      std::string record;
      if (Lines(kind)) {
        for (int i = 0; i < VerticesToWrite(kind, count); ++i) record += Line(PointsDumpVertex(i, vertex(i)));
      } else {
        // Other kinds write only the first vertex, then the Name for texts or the Block's Name for
        // cells. A point element writes the point alone.
        record = Line(PointsDumpPoint(vertex(0)));
        if (kind == kDumpTexts) record += Line(a->Get(g, Name("Name")).ToString().toStdString());
        if (kind == kDumpCells)
          record += Line(a->Get(a->Get(g, Name("Block")), Name("Name")).ToString().toStdString());
      }
      out += record;
    } catch (const std::exception&) {
      // a graphic the program cannot read is left out
    }
  }
  return out;
}

std::optional<std::string> DesignCadPointsDump(CadLink& link, int kind, int scope) {
  Automation* a = link.Services().automation;
  if (!a) return std::nullopt;
  std::vector<Variant> entities;
  try {
    // The Entities collection is cached in link.space and fetched only while that isn't an object
    // yet. DetermineCollectionBase gives its first index.
    if (!link.space.IsObject()) link.space = a->Get(link.doc, Name("Entities"));
    const int base = DetermineCollectionBase(link);
    const auto layerOf = [a](const Variant& e) { return a->Get(e, Name("Layer")).ToString(); };
    entities = Items(*a, link.space, base, scope == kPointsLastGroup, layerOf);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::string out;
  for (const Variant& e : entities) {
    try {
      // Selection is tested per entity here, so the last-group run is still taken from the whole
      // collection.
      if (scope == kPointsSelection && !a->Get(e, Name("Selected")).ToBool()) continue;
      const qint64 type = a->Get(e, Name("Type")).ToInteger(-1);
      // Types 400 to 402 all count as text and write the Text property; a symbol writes its Name.
      const bool text = type >= kDcadFirstText && type <= kDcadLastText;
      const bool wanted = (type == kDcadLine && Lines(kind)) || (text && kind == kDumpTexts) ||
                          (type == kDcadSymbol && kind == kDumpCells);
      if (!wanted) continue;
      const auto point = [&](int i) {
        // Point is an indexed property counted from 1, so vertex i is read as Point(1 + i).
        return PointOf(*a, a->Get(e, Name("Point"), {kDcadFirstPoint + i}), "X", "Y", "Z");
      };
      std::string record;
      if (Lines(kind)) {
        const int count = static_cast<int>(a->Get(e, Name("PointCount")).ToInteger());
        for (int i = 0; i < VerticesToWrite(kind, count); ++i) record += Line(PointsDumpVertex(i, point(i)));
      } else {
        record = Line(PointsDumpPoint(point(0))) +
                 Line(a->Get(e, Name(text ? "Text" : "Name")).ToString().toStdString());
      }
      out += record;
    } catch (const std::exception&) {
      // an entity the program cannot read is left out
    }
  }
  return out;
}

std::optional<std::string> CorelDrawPointsDump(CadLink& link, int kind, int scope) {
  Automation* a = link.Services().automation;
  if (!a) return std::nullopt;
  std::vector<Variant> shapes;
  try {
    std::vector<Variant> layers;
    // Last group means the whole active layer; otherwise every layer of the active page, with
    // their shapes joined in layer order.
    if (scope == kPointsLastGroup) {
      layers.push_back(a->Get(link.doc, Name("ActiveLayer")));
    } else {
      const Variant all = a->Get(a->Get(link.doc, Name("ActivePage")), Name("Layers"));
      layers = Items(*a, all, kCorelFirstItem, false, {});
    }
    for (const Variant& layer : layers) {
      const std::vector<Variant> own = Items(*a, a->Get(layer, Name("Shapes")), kCorelFirstItem, false, {});
      shapes.insert(shapes.end(), own.begin(), own.end());
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const auto number = [](double v) { return FormatFixed(kCorelDecimals, v); };
  const auto vertex = [&](int i, const CadPoint3& p) {
    // e.g. vertex 0 at (1, 2) gives 0 1.0000000000 2.0000000000 0 0.
    return Line(std::to_string(i) + " " + number(p.x) + " " + number(p.y) + kCorelNoLevel);
  };
  std::string out;
  for (const Variant& shape : shapes) {
    try {
      if (scope == kPointsSelection && !a->Get(shape, Name("Selected")).ToBool()) continue;
      const qint64 type = a->Get(shape, Name("Type")).ToInteger(-1);
      std::string record;
      // A curve writes up to its node count. A connector always writes exactly two vertices, its
      // start and end points.
      if (type == kCorelCurve && Lines(kind)) {
        const Variant nodes = a->Get(a->Get(shape, Name("Curve")), Name("Nodes"));
        const int count = static_cast<int>(a->Get(nodes, Name("Count")).ToInteger());
        for (int i = 0; i < VerticesToWrite(kind, count); ++i)
          record += vertex(i, PointOf(*a, a->Call(nodes, Name("Item"), {kCorelFirstItem + i}), "PositionX",
                                      "PositionY", nullptr));
      } else if (type == kCorelConnector && Lines(kind)) {
        const Variant connector = a->Get(shape, Name("Connector"));
        record = vertex(0, PointOf(*a, a->Get(connector, Name("StartPoint")), "PositionX", "PositionY", nullptr)) +
                 vertex(1, PointOf(*a, a->Get(connector, Name("EndPoint")), "PositionX", "PositionY", nullptr));
      } else if (type == kCorelText && kind == kDumpTexts) {
        const CadPoint3 p = PointOf(*a, shape, "PositionX", "PositionY", nullptr);
        // "?" stays when the story can't be read. Carriage returns become semicolons, so the text
        // stays on one line.
        QString text = QString::fromLatin1(kUnreadableText);
        try {
          text = a->Get(a->Get(a->Get(shape, Name("Text")), Name("Story")), Name("Text")).ToString();
          text.replace(u'\r', u';');
        } catch (const std::exception&) {
        }
        // Text records carry no index, unlike vertex lines.
        record = Line(number(p.x) + " " + number(p.y) + kCorelNoLevel) + Line(text.toStdString());
      }
      // Any other type leaves the record empty, so nothing is appended.
      out += record;
    } catch (const std::exception&) {
      // a shape the program cannot read is left out
    }
  }
  return out;
}

}  // namespace velmora::cadlink
