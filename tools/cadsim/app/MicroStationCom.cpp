/*
 * Serves a MicroStation-style object model over the simulator's drawing: elements, models,
 * enumerators, scan criteria and plain value objects. All of them derive from MsObject, which
 * answers busy or a configured failure before any member is looked up. An element holds a handle
 * to a drawing record, or a private copy for cell components and sample texts, and looks its
 * record up on each access, so a deleted record gives a failure. Models list the drawing's main
 * records that have an element type. Edits through elements notify the session, and Rewrite
 * schedules a throttled write of the design file. The two functions outside the namespace answer
 * application members and give nothing for other names.
 */
#include "MicroStationCom.h"

#include "DesignWrites.h"
#include "SimulatedMembers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <set>

namespace cadsim {
namespace {

using velmora::cadlink::LinkError;
using velmora::cadlink::LinkResult;
using velmora::cadlink::PointVariant;
using velmora::cadlink::Reference;
using velmora::cadlink::SameName;
using velmora::cadlink::ServedObject;
using velmora::cadlink::Variant;
using velmora::cadlink::VariantList;

// The only object CreateObjectInMicroStation makes; the ProgID is compared case-insensitively.
constexpr const char* kScanCriteriaProgId = "MicroStationDGN.ElementScanCriteria";
// Element type numbers reported by an element's Type member.
constexpr int kCellType = 2;
constexpr int kLineType = 3;
constexpr int kLineStringType = 4;
constexpr int kShapeType = 6;
constexpr int kEllipseType = 15;
constexpr int kArcType = 16;
constexpr int kTextType = 17;
constexpr int kRasterType = 87;
// Justification numbers above this are MicroStation's newer ones: 100 plus
// the text box corner 1..9 (top left, top centre, ... bottom right).
constexpr int kNewJustificationBase = 100;
// The classic left-baseline number, used when a text's justification fields are out of range.
constexpr int kLeftBaseline = 2;

// Member names match through the link's SameName rule rather than exact string equality.
bool Is(const QString& name, const char* member) { return SameName(name, QLatin1String(member)); }
LinkResult BadArgs() { return LinkResult::Error(LinkError::BadArgs, QStringLiteral("Invalid argument.")); }
LinkResult Failed(const QString& message) { return LinkResult::Error(LinkError::Failed, message); }
LinkResult NoMember() { return LinkResult::Error(LinkError::NoMember, QStringLiteral("Unknown name.")); }


// Every object here: busy, or a member told to fail, before its own members.
class MsObject : public ServedObject {
 public:
  explicit MsObject(SimContext& c) : c_(c) {}
  // Get, Set and Call are final, so every object checks RefusedMember first and subclasses supply
  // only DoGet, DoSet and DoCall. A member an object does not override answers NoMember.
  LinkResult Get(const QString& name, const VariantList& args) final {
    if (auto refused = Refused(name)) return *refused;
    return DoGet(name, args);
  }
  // Set's index arguments are not passed on.
  LinkResult Set(const QString& name, const Variant& value, const VariantList&) final {
    if (auto refused = Refused(name)) return *refused;
    return DoSet(name, value);
  }
  LinkResult Call(const QString& name, const VariantList& args) final {
    if (auto refused = Refused(name)) return *refused;
    return DoCall(name, args);
  }

 protected:
  virtual LinkResult DoGet(const QString&, const VariantList&) { return NoMember(); }
  virtual LinkResult DoSet(const QString&, const Variant&) { return NoMember(); }
  virtual LinkResult DoCall(const QString&, const VariantList&) { return NoMember(); }
  SimContext& c_;

 private:
  std::optional<LinkResult> Refused(const QString& name) const { return RefusedMember(c_, name); }
};

// A plain object of named values (a level, a line style, a font).
class MsValues : public MsObject {
 public:
  MsValues(SimContext& c, std::map<QString, Variant> values) : MsObject(c), values_(std::move(values)) {}

 protected:
  // A linear search with SameName makes the names match the way member names do, not by the map's
  // exact key.
  LinkResult DoGet(const QString& name, const VariantList&) override {
    for (const auto& [key, value] : values_)
      if (SameName(key, name)) return LinkResult::Value(value);
    return NoMember();
  }

 private:
  std::map<QString, Variant> values_;
};

// The element type of a drawing record; 0 for records that are no element.
int ElementTypeOf(const Entity& e) {
  // POINT reports as a line, because Vertices doubles its one point into a zero-length line.
  // Record types missing from the table, such as VERTEX, give 0.
  static const std::map<std::string, int> kTypes = {
      {"LINE", kLineType},  {"POINT", kLineType},   {"LWPOLYLINE", kLineStringType}, {"POLYLINE", kLineStringType},
      {"TEXT", kTextType},  {"MTEXT", kTextType},   {"INSERT", kCellType},           {"CIRCLE", kEllipseType},
      {"ARC", kArcType},    {"IMAGE", kRasterType}};
  const auto type = kTypes.find(e.type);
  if (type == kTypes.end()) return 0;
  // Only the polyline types map to the line-string type, so only they become shapes when closed.
  return type->second == kLineStringType && e.closed ? kShapeType : type->second;
}

bool IsText(const Entity& e) { return e.type == "TEXT" || e.type == "MTEXT"; }

// The element ID of a record: its handle read as a hexadecimal number.
qint64 IdOf(const Entity& e) { return static_cast<qint64>(std::strtoull(e.handle.c_str(), nullptr, 16)); }

// MicroStation's justification number of a text: the classic numbers of the
// drawing's left, centre and right (72) on the baseline, bottom, middle and top
// (73); an MTEXT reports the newer number of its attachment point.
int JustificationOf(const Entity& e) {
  // Rows are the horizontal justification 0..2 (left, centre, right) and columns the vertical 0..3
  // (baseline, bottom, middle, top). Example: hJust 1, vJust 2 gives 7.
  static const int kClassic[3][4] = {{2, 16, 1, 0}, {8, 20, 7, 6}, {11, 24, 10, 9}};
  // An MTEXT's hJust holds its attachment point 1..9, reported as 101..109; any other value
  // reports 101.
  if (e.type == "MTEXT") return kNewJustificationBase + (e.hJust >= 1 && e.hJust <= 9 ? e.hJust : 1);
  if (e.hJust >= 0 && e.hJust < 3 && e.vJust >= 0 && e.vJust < 4) return kClassic[e.hJust][e.vJust];
  return kLeftBaseline;
}

// Where the origin lies in the text's box for a justification number: the
// share of the width left of it and of the height below it.
std::pair<double, double> OriginInBox(int number) {
  // For 101..109, corner index 0..8 gives the column (corner % 3) and the row counted from the top
  // (corner / 3). Example: 105 gives corner 4 and (0.5, 0.5), the box's centre.
  if (number > kNewJustificationBase && number <= kNewJustificationBase + 9) {
    const int corner = number - kNewJustificationBase - 1;
    return {(corner % 3) / 2.0, 1 - (corner / 3) / 2.0};
  }
  static const int kClassic[3][4] = {{2, 16, 1, 0}, {8, 20, 7, 6}, {11, 24, 10, 9}};
  // Baseline and bottom both put the origin on the box's lower edge, because the box has no
  // descent.
  static const double kHeights[4] = {0, 0, 0.5, 1};  // baseline, bottom, middle, top
  for (int h = 0; h < 3; ++h)
    for (int v = 0; v < 4; ++v)
      if (kClassic[h][v] == number) return {h / 2.0, kHeights[v]};
  // Any other number, including 100 itself, puts the origin at the lower left.
  return {0, 0};
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte "é" counts
// once.
std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char ch : text)
    if ((ch & 0xC0) != 0x80) ++count;
  return count;
}

// The rotation matrix of the drawing's counter-clockwise angle, row by row.
std::array<double, 9> MatrixOf(double r) {
  // The rotation is about z, with r in radians.
  return {std::cos(r), -std::sin(r), 0.0, std::sin(r), std::cos(r), 0.0, 0.0, 0.0, 1.0};
}

Variant MatrixVariant(const std::array<double, 9>& m) {
  VariantList values;
  for (double v : m) values << v;
  return values;
}

// One element: a record of the drawing by its handle, or an element of its
// own (a cell's component, a sample text) that is in no model.
class MsElement : public MsObject {
 public:
  MsElement(SimContext& c, std::string handle) : MsObject(c), handle_(std::move(handle)) {}
  MsElement(SimContext& c, Entity own) : MsObject(c), handle_(own.handle), own_(std::move(own)) {}

 protected:
  // The record is looked up on every call, so edits elsewhere are seen and a deleted record gives
  // null; an element with its own record never reads the drawing.
  Entity* Find() { return own_ ? &*own_ : c_.session.Document().Find(handle_); }

  std::vector<Vertex> Vertices(const Entity& e) const {
    std::vector<Vertex> vertices = e.points;
    // A LINE is reported by its first two points only.
    if (e.type == "LINE" && vertices.size() > 2) vertices.resize(2);
    if (e.type == "POINT" && vertices.size() == 1) vertices.push_back(vertices[0]);  // a zero-length line
    if (e.type == "POLYLINE") {
      vertices.clear();
      const auto& records = c_.session.Document().entities;
      // A POLYLINE's own points are ignored. Its vertices are the points of the VERTEX records
      // directly after it, up to the first record of another type.
      for (std::size_t i = static_cast<std::size_t>(c_.session.Document().IndexOf(e.handle)) + 1;
           i < records.size() && records[i].type == "VERTEX"; ++i)
        vertices.insert(vertices.end(), records[i].points.begin(), records[i].points.end());
    }
    if (e.closed && !vertices.empty()) vertices.push_back(vertices.front());  // a shape ends where it began
    return vertices;
  }

  // The cell's block is found by the INSERT's name; the result is null for other records or a
  // block that is not there.
  const Block* BlockOf(const Entity& e) const {
    if (e.type != "INSERT") return nullptr;
    for (const Block& b : c_.session.Document().blocks)
      if (b.name == e.name) return &b;
    return nullptr;
  }

  // A cell's components: its block's elements moved to the insertion point.
  std::vector<Entity> Components(const Entity& e) const {
    std::vector<Entity> parts;
    const Block* block = BlockOf(e);
    if (!block || e.points.empty()) return parts;
    // Each part is a copy, so the block's records stay untouched. Parts are only offset by the
    // insertion point minus the block base. Each part takes the cell's handle, so a component
    // reports the cell's ID.
    for (Entity part : block->entities) {
      if (ElementTypeOf(part) == 0) continue;
      for (Vertex& v : part.points) {
        v.x += e.points[0].x - block->base.x;
        v.y += e.points[0].y - block->base.y;
        v.z += e.points[0].z - block->base.z;
      }
      part.handle = e.handle;
      parts.push_back(std::move(part));
    }
    return parts;
  }

  // The text's box: unrotated around its origin by its justification, then
  // turned with the text.
  std::pair<Point3, Point3> TextRange(const Entity& e) const {
    const Vertex& o = e.points.empty() ? Vertex{} : e.points[0];
    // The width is estimated as height × width factor × character count, counting at least one
    // character. Example: height 2.5, factor 1 and "ABCD" give 10.
    const double width = e.height * e.widthFactor * static_cast<double>(std::max<std::size_t>(1, CharacterCount(e.text)));
    const auto [fx, fy] = OriginInBox(JustificationOf(e));
    const double c = std::cos(e.rotation), s = std::sin(e.rotation);
    Point3 low{o.x, o.y, o.z}, high{o.x, o.y, o.z};
    bool first = true;
    // These are the box's four corners relative to the origin, rotated by the text's angle; low
    // and high take their axis-aligned bounds. Example: left baseline, width 10, height 2.5 and no
    // rotation give (ox, oy) to (ox+10, oy+2.5).
    for (const auto& [dx, dy] : {std::pair{-fx * width, -fy * e.height}, {(1 - fx) * width, -fy * e.height},
                                 {(1 - fx) * width, (1 - fy) * e.height}, {-fx * width, (1 - fy) * e.height}}) {
      const double x = o.x + c * dx - s * dy, y = o.y + s * dx + c * dy;
      if (first) low = high = {x, y, o.z};
      low.x = std::min(low.x, x), low.y = std::min(low.y, y);
      high.x = std::max(high.x, x), high.y = std::max(high.y, y);
      first = false;
    }
    return {low, high};
  }

  // Members are checked in order. A name that is no property here falls through to DoCall, so
  // methods can also be read as properties.
  LinkResult DoGet(const QString& name, const VariantList& args) override {
    Entity* found = Find();
    if (!found) return Failed(QStringLiteral("The element has been deleted."));
    const Entity& e = *found;
    const int type = ElementTypeOf(e);
    const bool text = IsText(e), round = e.type == "CIRCLE" || e.type == "ARC";
    const bool vertexList = type == kLineType || type == kLineStringType || type == kShapeType;
    if (Is(name, "ID")) return LinkResult::Value(IdOf(e));
    // FilePosition is the record's index in the drawing's full record list.
    if (Is(name, "FilePosition")) return LinkResult::Value(static_cast<qint64>(c_.session.Document().IndexOf(e.handle)));
    if (Is(name, "Type")) return LinkResult::Value(type);
    if (Is(name, "Level")) {
      // A layer name made only of a decimal integer gives the level's Number; any other name gives
      // 0. Example: "12" gives 12, while "12a" or "Walls" gives 0.
      char* end = nullptr;
      const long number = std::strtol(e.layer.c_str(), &end, 10);
      const bool numeric = !e.layer.empty() && end && *end == '\0';
      return LinkResult::Value(Reference(std::make_shared<MsValues>(
          c_, std::map<QString, Variant>{{QStringLiteral("Name"), QString::fromStdString(e.layer)},
                                         {QStringLiteral("Number"), static_cast<qint64>(numeric ? number : 0)}})));
    }
    if (Is(name, "Color")) return LinkResult::Value(e.color);
    if (Is(name, "LineWeight")) return LinkResult::Value(0);
    if (Is(name, "LineStyle"))
      return LinkResult::Value(Reference(std::make_shared<MsValues>(
          c_, std::map<QString, Variant>{{QStringLiteral("Name"), QString::fromStdString(e.linetype)}})));
    // IsCellElement is true for every INSERT, and IsComplexElement only when it also has at least
    // one component.
    if (Is(name, "IsComplexElement") || Is(name, "IsCellElement")) {
      const bool cell = type == kCellType && !Components(e).empty();
      return LinkResult::Value(Is(name, "IsCellElement") ? type == kCellType : cell);
    }
    if (Is(name, "IsVertexList")) return LinkResult::Value(vertexList);
    if (Is(name, "IsTextElement")) return LinkResult::Value(text);
    if (Is(name, "IsTextNodeElement")) return LinkResult::Value(false);
    if (Is(name, "IsEllipseElement")) return LinkResult::Value(e.type == "CIRCLE");
    if (Is(name, "IsArcElement")) return LinkResult::Value(e.type == "ARC");
    if (Is(name, "IsCircular")) return LinkResult::Value(round);
    if (Is(name, "IsGraphical")) return LinkResult::Value(true);
    // A text's range comes from TextRange. An element with its own record takes its range from its
    // points, because ExtentsOf only knows drawing records. Other elements use the drawing's
    // extents, and with no points or extents the read fails.
    if (Is(name, "Range")) {
      if (text) {
        const auto [low, high] = TextRange(e);
        return LinkResult::Value(VariantList{Point(low), Point(high)});
      }
      std::optional<Extents> box;
      if (own_) {
        for (const Vertex& v : e.points) {
          if (!box) box = Extents{{v.x, v.y, v.z}, {v.x, v.y, v.z}};
          box->min = {std::min(box->min.x, v.x), std::min(box->min.y, v.y), std::min(box->min.z, v.z)};
          box->max = {std::max(box->max.x, v.x), std::max(box->max.y, v.y), std::max(box->max.z, v.z)};
        }
      } else {
        box = c_.session.Document().ExtentsOf(e.handle);
      }
      if (!box) return Failed(QStringLiteral("No range."));
      return LinkResult::Value(VariantList{Point(box->min), Point(box->max)});
    }
    // Only vertex lists answer these; a closed shape's end point is its first vertex again.
    if ((Is(name, "StartPoint") || Is(name, "EndPoint")) && vertexList) {
      const auto vertices = Vertices(e);
      if (vertices.empty()) return Failed(QStringLiteral("No vertices."));
      return LinkResult::Value(Point(Is(name, "StartPoint") ? vertices.front() : vertices.back()));
    }
    if ((Is(name, "Origin") && (text || type == kCellType || type == kRasterType)) ||
        (Is(name, "CenterPoint") && round)) {
      if (e.points.empty()) return Failed(QStringLiteral("No origin."));
      return LinkResult::Value(Point(e.points[0]));
    }
    if (Is(name, "Rotation") && (text || type == kCellType || round))
      return LinkResult::Value(MatrixVariant(MatrixOf(round ? 0 : e.rotation)));
    if (Is(name, "Name") && type == kCellType) return LinkResult::Value(QString::fromStdString(e.name));
    if (Is(name, "Text") && text) return LinkResult::Value(QString::fromStdString(e.text));
    if (Is(name, "TextStyle") && text) {
      auto font = std::make_shared<MsValues>(c_, std::map<QString, Variant>{{QStringLiteral("Name"), QStringLiteral("Arial")},
                                                                           {QStringLiteral("Number"), 1}});
      return LinkResult::Value(Reference(std::make_shared<MsValues>(
          c_, std::map<QString, Variant>{{QStringLiteral("Height"), e.height * kSimUorsPerMasterUnit},
                                         {QStringLiteral("Width"), e.height * e.widthFactor * kSimUorsPerMasterUnit},
                                         {QStringLiteral("Font"), Reference(font)},
                                         {QStringLiteral("Justification"), JustificationOf(e)}})));
    }
    if ((Is(name, "PrimaryRadius") || Is(name, "SecondaryRadius")) && round) return LinkResult::Value(e.radius);
    // Angles are in radians. A circle starts at 0 and sweeps a full turn; an arc's negative
    // difference wraps by 2π. Example: start 3π/2, end π/2 gives −π, which wraps to π.
    if (Is(name, "StartAngle") && round) return LinkResult::Value(e.type == "ARC" ? e.startAngle : 0.0);
    if (Is(name, "SweepAngle") && round) {
      double sweep = 2 * std::numbers::pi;
      if (e.type == "ARC") {
        sweep = e.endAngle - e.startAngle;
        if (sweep < 0) sweep += 2 * std::numbers::pi;
      }
      return LinkResult::Value(sweep);
    }
    return DoCall(name, args);
  }

  LinkResult DoCall(const QString& name, const VariantList& args) override {
    Entity* found = Find();
    if (!found) return Failed(QStringLiteral("The element has been deleted."));
    Entity& e = *found;
    const int type = ElementTypeOf(e);
    if (Is(name, "GetVertices")) {
      if (type != kLineType && type != kLineStringType && type != kShapeType) return Failed(QStringLiteral("Not a vertex list."));
      VariantList points;
      for (const Vertex& v : Vertices(e)) points << Point(v);
      return LinkResult::Value(points);
    }
    if (Is(name, "GetSubElements")) {
      VariantList parts;
      // Each component becomes its own element holding its copy, and the enumerator hands them out
      // in block order.
      for (Entity& part : Components(e)) parts << Reference(std::make_shared<MsElement>(c_, std::move(part)));
      return LinkResult::Value(Reference(MakeEnumerator(parts)));
    }
    if (Is(name, "GetUserAttributeData")) {
      // The drawing's extended data of an application as the element's
      // attached data of that name: its strings in order.
      VariantList values;
      // The application name matches case-insensitively. A different name, a missing argument or
      // no extended data gives an empty list.
      if (!e.xdataApp.empty() && args.value(0).ToString().compare(QString::fromStdString(e.xdataApp), Qt::CaseInsensitive) == 0)
        for (const std::string& value : e.xdataTexts) values << QString::fromStdString(value);
      return LinkResult::Value(values);
    }
    // Only the reads above work on an element with its own record; the edits below change drawing
    // records.
    if (own_) return Failed(QStringLiteral("The element is not in a model."));
    Drawing& d = c_.session.Document();
    if (Is(name, "SetVertices")) {
      if (args.size() != 1) return BadArgs();
      std::vector<Vertex> points;
      for (const Variant& item : args[0].ToList()) {
        const auto p = PointOf(item);
        if (!p) return BadArgs();
        // Incoming points carry no bulge; SetVertices keeps each vertex's existing bulge.
        points.push_back({p->x, p->y, p->z, 0});
      }
      if (!SetVertices(e, points)) return BadArgs();
    } else if (Is(name, "Move")) {
      const auto offset = args.size() == 1 ? PointOf(args[0]) : std::nullopt;
      if (!offset) return BadArgs();
      // The offset is applied as the displacement from the origin.
      d.Move(e.handle, {0, 0, 0}, *offset);
    } else if (Is(name, "Rotate")) {
      // The pivot is the first argument and the angle the fourth.
      const auto pivot = args.size() == 4 ? PointOf(args[0]) : std::nullopt;
      if (!pivot || !args[3].IsNumber()) return BadArgs();
      d.Rotate(e.handle, *pivot, args[3].ToDouble());
    } else if (Is(name, "ScaleUniform")) {
      const auto origin = args.size() == 2 ? PointOf(args[0]) : std::nullopt;
      if (!origin || !args[1].IsNumber() || args[1].ToDouble() <= 0) return BadArgs();
      d.Scale(e.handle, *origin, args[1].ToDouble());
    } else if (Is(name, "Rewrite")) {
      // The drawing is marked modified and the write is handed to the context's DesignWrites,
      // which is created on first use and shared, so later rewrites share its throttling.
      d.modified = true;
      if (!c_.designWrites) c_.designWrites = std::make_shared<DesignWrites>(c_.session);
      c_.designWrites->Changed();
    } else {
      return NoMember();
    }
    // Each successful edit tells the session through its changed callback, if one is set.
    if (c_.session.changed) c_.session.changed();
    return LinkResult::Value();
  }

 public:
  std::shared_ptr<ServedObject> MakeEnumerator(VariantList items);

 private:
  // A vertex list's new vertices (a shape's repeated first one at the end included).
  bool SetVertices(Entity& e, std::vector<Vertex> points) {
    // The caller passes as many points as GetVertices returned, closing repeat included, and the
    // count must match exactly. Example: a closed four-vertex shape reports 5, takes 5 and stores
    // the first 4.
    const std::size_t count = Vertices(e).size();
    if (points.size() != count || points.empty()) return false;
    if (e.closed) points.pop_back();
    // A POINT keeps one point, dropping the doubled second.
    if (e.type == "POINT") points.resize(1);
    if (e.type == "POLYLINE") {
      auto& records = c_.session.Document().entities;
      std::size_t k = 0;
      // The points are written back in order over the following VERTEX records, keeping their
      // bulges.
      for (std::size_t i = static_cast<std::size_t>(c_.session.Document().IndexOf(e.handle)) + 1;
           i < records.size() && records[i].type == "VERTEX"; ++i)
        for (Vertex& v : records[i].points)
          if (k < points.size()) v = {points[k].x, points[k].y, points[k].z, v.bulge}, ++k;
      return true;
    }
    // Other records are overwritten in place, and the loop stops at the shorter of the two lists.
    for (std::size_t k = 0; k < points.size() && k < e.points.size(); ++k)
      e.points[k] = {points[k].x, points[k].y, points[k].z, e.points[k].bulge};
    return true;
  }

  std::string handle_;
  std::optional<Entity> own_;
};

// An element enumerator: MoveNext then Current, or all at once.
class MsEnumerator : public MsObject {
 public:
  MsEnumerator(SimContext& c, VariantList items) : MsObject(c), items_(std::move(items)) {}

 protected:
  LinkResult DoGet(const QString& name, const VariantList& args) override {
    if (Is(name, "Current")) {
      // Position −1 means before the first MoveNext, so Current fails until MoveNext has been
      // called.
      if (position_ < 0 || position_ >= items_.size()) return Failed(QStringLiteral("No current element."));
      return LinkResult::Value(items_[position_]);
    }
    return DoCall(name, args);
  }
  LinkResult DoCall(const QString& name, const VariantList&) override {
    if (Is(name, "MoveNext")) {
      // Past the end the position stays one beyond the last item, so further calls keep answering
      // false. Example: with 2 items, calls answer true, true, false, false.
      if (position_ < items_.size()) ++position_;
      return LinkResult::Value(position_ < items_.size());
    }
    if (Is(name, "Reset")) {
      position_ = -1;
      return LinkResult::Value();
    }
    // This returns every item whatever the position.
    if (Is(name, "BuildArrayFromContents")) return LinkResult::Value(items_);
    return NoMember();
  }

 private:
  VariantList items_;
  qsizetype position_ = -1;
};

std::shared_ptr<ServedObject> MsElement::MakeEnumerator(VariantList items) {
  return std::make_shared<MsEnumerator>(c_, std::move(items));
}

// Element scan criteria: every element, or those on the included levels.
class MsScanCriteria : public MsObject {
 public:
  using MsObject::MsObject;
  // Until ExcludeAllLevels, every element is accepted. After it, only layers named by IncludeLevel
  // are accepted, and because it clears the set, it must come before IncludeLevel.
  bool Accepts(const Entity& e) const { return !levelsExcluded_ || levels_.count(e.layer) > 0; }

 protected:
  LinkResult DoCall(const QString& name, const VariantList& args) override {
    if (Is(name, "Reset")) {
      levelsExcluded_ = false;
      levels_.clear();
    } else if (Is(name, "ExcludeAllLevels")) {
      levelsExcluded_ = true;
      levels_.clear();
    } else if (Is(name, "IncludeLevel")) {
      auto level = args.size() == 1 ? args[0].ToObject().object : nullptr;
      if (!level) return BadArgs();
      // A level is identified by the Name read from the passed object, such as the value object an
      // element's Level returns.
      levels_.insert(level->Get(QStringLiteral("Name"), {}).value.ToString().toStdString());
    } else if (Is(name, "ExcludeNonGraphical") || Is(name, "IncludeOnlyVisible")) {
    } else {
      return NoMember();
    }
    return LinkResult::Value();
  }

 private:
  bool levelsExcluded_ = false;
  std::set<std::string> levels_;
};

std::shared_ptr<MsElement> ElementOf(SimContext& c, const Entity& e) { return std::make_shared<MsElement>(c, e.handle); }

// A design file's model: the active model (its attachments: none).
class MsModel : public MsObject {
 public:
  using MsObject::MsObject;

 protected:
  std::shared_ptr<ServedObject> Enumerate(const std::vector<const Entity*>& entities) {
    VariantList items;
    for (const Entity* e : entities) items << Reference(ElementOf(c_, *e));
    // The enumerator fixes its element list at call time, so records added later are not in it.
    return std::make_shared<MsEnumerator>(c_, items);
  }
  std::vector<const Entity*> Elements() {
    std::vector<const Entity*> result;
    const Drawing& d = c_.session.Document();
    // Only main records with an element type are listed, in the order of MainIndex.
    for (int index : d.MainIndex())
      if (ElementTypeOf(d.entities[static_cast<std::size_t>(index)]) != 0) result.push_back(&d.entities[static_cast<std::size_t>(index)]);
    return result;
  }

  LinkResult DoGet(const QString& name, const VariantList& args) override {
    if (Is(name, "Name")) return LinkResult::Value(QStringLiteral("Default"));
    if (Is(name, "UORsPerMasterUnit")) return LinkResult::Value(kSimUorsPerMasterUnit);
    if (Is(name, "IsActive")) return LinkResult::Value(true);
    return DoCall(name, args);
  }
  LinkResult DoCall(const QString& name, const VariantList& args) override {
    if (Is(name, "Scan")) {
      // Without an argument every element is accepted; an argument that is not a scan criteria
      // object gives BadArgs.
      auto criteria = args.isEmpty() ? nullptr : std::dynamic_pointer_cast<MsScanCriteria>(args[0].ToObject().object);
      if (!args.isEmpty() && !criteria) return BadArgs();
      std::vector<const Entity*> chosen;
      for (const Entity* e : Elements())
        if (!criteria || criteria->Accepts(*e)) chosen.push_back(e);
      return LinkResult::Value(Reference(Enumerate(chosen)));
    }
    if (Is(name, "GetSelectedElements")) {
      // The selection is what the user (or the script's "select" answer) picks now.
      std::vector<const Entity*> chosen;
      // An answer without handles gives an empty enumerator, and picked records without an element
      // type are skipped.
      if (const auto handles = c_.session.SelectEntities())
        for (const std::string& handle : *handles)
          if (const Entity* e = c_.session.Document().Find(handle); e && ElementTypeOf(*e) != 0) chosen.push_back(e);
      return LinkResult::Value(Reference(Enumerate(chosen)));
    }
    if (Is(name, "GetElementByID")) {
      if (args.size() != 1 || !args[0].IsNumber()) return BadArgs();
      // Each element's ID is its handle read as hexadecimal, so handle "2F" matches 47.
      for (const Entity* e : Elements())
        if (IdOf(*e) == args[0].ToInteger()) return LinkResult::Value(Reference(ElementOf(c_, *e)));
      return Failed(QStringLiteral("Element not found."));
    }
    if (Is(name, "GetElementByFilePosition")) {
      const Drawing& d = c_.session.Document();
      // A missing argument reads as −1 and fails. The position must index a record that has an
      // element type.
      const qint64 position = args.value(0).ToInteger(-1);
      if (position < 0 || position >= static_cast<qint64>(d.entities.size()) ||
          ElementTypeOf(d.entities[static_cast<std::size_t>(position)]) == 0)
        return Failed(QStringLiteral("Element not found."));
      return LinkResult::Value(Reference(ElementOf(c_, d.entities[static_cast<std::size_t>(position)])));
    }
    if (Is(name, "GetLastValidGraphicalElement")) {
      const auto elements = Elements();
      if (elements.empty()) return Failed(QStringLiteral("The model is empty."));
      return LinkResult::Value(Reference(ElementOf(c_, *elements.back())));
    }
    if (Is(name, "Attachments")) {
      auto attachments = std::make_shared<MsValues>(c_, std::map<QString, Variant>{{QStringLiteral("Count"), 0}});
      return LinkResult::Value(Reference(attachments));
    }
    return NoMember();
  }
};

// Application.CreateTextElement1(template, text, origin, rotation): a text
// made like the template, in no model.
std::optional<LinkResult> SampleText(SimContext& c, const VariantList& args) {
  if (args.size() != 4) return BadArgs();
  // The template may be any served object; its ID is read through Get and then matched against the
  // drawing's text records.
  auto element = std::dynamic_pointer_cast<ServedObject>(args[0].ToObject().object);
  const auto origin = PointOf(args[2]);
  if (!element || !origin) return BadArgs();
  // The template's own record, as the simulator keeps it.
  const qint64 id = element->Get(QStringLiteral("ID"), {}).value.ToInteger(-1);
  const Drawing& d = c.session.Document();
  // The sample copies the matching text's record, with its style fields, and replaces only its
  // text, origin and rotation.
  for (const Entity& e : d.entities) {
    if (!IsText(e) || IdOf(e) != id) continue;
    Entity sample = e;
    sample.text = args[1].ToString().toStdString();
    sample.points = {{origin->x, origin->y, origin->z, 0}};
    const auto& m = args[3].ToList();
    // The angle is read back from a row-major matrix as atan2(sin, cos), as MatrixOf lays it out;
    // any other size gives 0. Example: MatrixOf(π/2) has m[0]=0 and m[3]=1, which gives π/2.
    sample.rotation = m.size() == 9 ? std::atan2(m[3].ToDouble(), m[0].ToDouble()) : 0;
    return LinkResult::Value(Reference(std::make_shared<MsElement>(c, std::move(sample))));
  }
  return Failed(QStringLiteral("The template is not a text."));
}

}  // namespace

std::optional<LinkResult> MicroStationApplicationGet(SimContext& c, const QString& name, const VariantList& args) {
  // Each read makes a new model object; model objects keep no state of their own.
  if (Is(name, "ActiveModelReference")) return LinkResult::Value(Reference(std::make_shared<MsModel>(c)));
  // These methods can also be read as properties and answer the same as the call.
  if (Is(name, "CreateObjectInMicroStation") || Is(name, "CreateTextElement1")) return MicroStationApplicationCall(c, name, args);
  return std::nullopt;
}

std::optional<LinkResult> MicroStationApplicationCall(SimContext& c, const QString& name, const VariantList& args) {
  if (Is(name, "CreateObjectInMicroStation")) {
    if (args.size() != 1) return BadArgs();
    if (args[0].ToString().compare(QLatin1String(kScanCriteriaProgId), Qt::CaseInsensitive) != 0)
      return Failed(QStringLiteral("Cannot create ") + args[0].ToString());
    return LinkResult::Value(Reference(std::make_shared<MsScanCriteria>(c)));
  }
  if (Is(name, "CreateTextElement1")) return SampleText(c, args);
  if (Is(name, "ShowStatus")) {
    // The status text is written through the session as one line.
    c.session.Write(args.value(0).ToString().toStdString() + "\n");
    return LinkResult::Value();
  }
  if (Is(name, "ActiveModelReference")) return LinkResult::Value(Reference(std::make_shared<MsModel>(c)));
  return std::nullopt;
}

}  // namespace cadsim
