/*
 * Builds a tree of CAD model entities from an element dump. ElementDumpReader pulls every line
 * from one DumpLines. ReadAll reads each top-level record through ReadElement, which reads the
 * fixed header lines and creates the entity for the element type. ReadElement then sends key lines
 * to ReadKey and nested records back to itself, and Attach joins each nested component to its
 * parent. Finish gives each complete record its final form. A bad integer at any depth throws
 * Malformed, and the whole reading then returns nullptr.
 */
#include "drawing/ElementDump.h"

#include <cmath>

#include "common/Geometry.h"
#include "drawing/DumpLines.h"
#include "drawing/DumpValues.h"
#include "drawing/Justification.h"
#include "drawing/SimplifyEntity.h"

namespace velmora {
namespace {

// MicroStation element types the model reads.
enum ElementType : std::int64_t {
  kCellHeader = 2,
  kLine = 3,
  kLineString = 4,
  kShape = 6,
  kComplexString = 12,
  kComplexShape = 14,
  kEllipse = 15,
  kArc = 16,
  kText = 17,
  kSharedCell = 35,
};
// Set in a cell header's properties, this bit makes the cell a CmEntities group rather than a
// symbol.
constexpr std::int64_t kAnonymousCellBit = 0x80;  // cell header properties: an unnamed group
constexpr char kStyleContinues = '\x18';         // a style value of two lines starts with this
// A triangle has three vertices plus the repeated first one, so a shape needs at least four.
constexpr std::size_t kShapeMinVertices = 4;     // a closed shape repeats its first vertex
constexpr double kPointMarkerLength = 0.0001;    // a line shorter than this marks a point
constexpr double kFullSweep = 6.28318530717958;  // an arc sweeping more is a circle

// Thrown from any depth and caught only in ReadAll, so one bad record discards every entity read
// before it too.
class Malformed {};

class ElementDumpReader {
 public:
  explicit ElementDumpReader(DumpLines& lines) : lines_(lines) {}

  std::unique_ptr<CmEntities> ReadAll() {
    auto result = std::make_unique<CmEntities>();
    try {
      std::string_view line;
      while (lines_.Next(line)) {
        // Next has already consumed the record's opening line. Any non-blank line counts as a
        // record start; its text is not checked.
        if (TrimDumpValue(line).empty()) continue;  // blank lines between records
        // A type the model does not read gives nullptr, but its record is still read to the end so
        // the following lines stay in step.
        if (auto entity = ReadElement(0)) result->Add(std::move(entity));
      }
    } catch (const Malformed&) {
      return nullptr;
    }
    if (result->Count() == 0) return nullptr;
    return result;
  }

 private:
  static std::int64_t RequireInteger(std::string_view text) {
    const auto value = ParseDumpInteger(text);
    if (!value) throw Malformed{};
    return *value;
  }

  // Past the end this gives empty text, so Real yields 0 and RequireInteger throws. A truncated
  // record therefore fails at its next integer line.
  std::string_view Line() { return lines_.NextOrEmpty(); }
  double Real() { return ParseDumpReal(Line()); }
  CadPoint3 Point() {
    CadPoint3 p;
    p.x = Real();
    p.y = Real();
    p.z = Real();
    return p;
  }
  void Skip(int count) {
    for (int i = 0; i < count; ++i) Line();
  }

  static std::unique_ptr<CmEntity> MakeEntity(std::int64_t type, std::int64_t props) {
    switch (type) {
      case kCellHeader:
        if (props & kAnonymousCellBit) return std::make_unique<CmEntities>();
        return std::make_unique<CmSymbolEntity>();
      case kSharedCell: return std::make_unique<CmSymbolEntity>();
      case kLine:
      case kLineString:
      case kShape: return std::make_unique<CmPolylineEntity>();
      case kComplexString:
      case kComplexShape: return std::make_unique<CmPolyarcEntity>();
      case kEllipse: return std::make_unique<CmCircleEntity>();
      case kArc: return std::make_unique<CmArcEntity>();
      case kText: return std::make_unique<CmTextEntity>();
      default: return nullptr;
    }
  }

  std::unique_ptr<CmEntity> ReadElement(int level) {
    // Top-level records are level 0, so the 201st nested level throws. This bounds the recursion,
    // whatever level numbers the dump itself writes.
    if (level > kMaxElementNesting) throw Malformed{};
    // The written level must be an integer but is never compared with the actual nesting.
    RequireInteger(Line());  // the level
    Line();                  // "Type"
    const std::int64_t type = RequireInteger(Line());
    Skip(2);  // "TypeName" and its value
    Line();   // "Props"
    const std::int64_t props = RequireInteger(Line());
    // For an unread type the entity is null. Its keys still go through ReadKey, which then only
    // consumes their value lines.
    std::unique_ptr<CmEntity> entity = MakeEntity(type, props);

    std::string_view key;
    // If the lines run out before "EndElement", the record ends there without error.
    while (lines_.Next(key)) {
      if (key == "EndElement") {
        // Consumes the level number written after "EndElement".
        Line();
        break;
      }
      if (key == "StartElement") {
        // The component is read in full even when the parent is null; Attach then drops it.
        Attach(entity.get(), ReadElement(level + 1));
        continue;
      }
      ReadKey(key, entity.get());
    }
    return Finish(std::move(entity), type);
  }

  void ReadKey(std::string_view key, CmEntity* entity) {
    // A null entity is taken as a group, so every typed pointer stays null and values are read but
    // not stored.
    const CmKind kind = entity ? entity->Kind() : CmKind::Group;
    auto* text = kind == CmKind::Text ? static_cast<CmTextEntity*>(entity) : nullptr;
    auto* symbol = kind == CmKind::Symbol ? static_cast<CmSymbolEntity*>(entity) : nullptr;
    // An arc also receives centre and radius through its circle view.
    auto* circle = kind == CmKind::Circle || kind == CmKind::Arc ? static_cast<CmCircleEntity*>(entity) : nullptr;
    auto* arc = kind == CmKind::Arc ? static_cast<CmArcEntity*>(entity) : nullptr;

    if (key == "FilePos") {
      const std::string_view v = TrimDumpValue(Line());
      if (entity) entity->ElementId = DumpText(v);
    } else if (key == "XData") {
      const std::string_view v = TrimDumpValue(Line());
      if (entity) entity->XData = DumpText(v);
    } else if (key == "LevelName") {
      const std::string_view v = Line();
      if (entity) entity->LevelName = DumpText(v);
    } else if (key == "Color") {
      const auto color = ParseDumpInt32(Line());
      // A colour that is not an integer makes the dump malformed even when no entity takes it.
      if (!color) throw Malformed{};
      if (entity) entity->Color = *color;
    } else if (key == "Style") {
      const std::string_view v = Line();
      // A style opening with kStyleContinues has a second value line. That line is consumed, and
      // the entity keeps its earlier style.
      if (!v.empty() && v.front() == kStyleContinues) {
        Line();
      } else if (std::string* style = entity ? LineStyleOf(*entity) : nullptr) {
        *style = DumpText(v);
      }
    } else if (key == "ChWidth") {
      const double v = Real();
      if (text) text->TextWidth = v;
    } else if (key == "ChHeight") {
      const double v = Real();
      if (text) text->TextHeight = v;
    } else if (key == "Justification") {
      const auto number = ParseDumpInt32(Line());
      // An unreadable justification number is mapped as 0.
      if (text) text->Justification = MapDumpJustification(number.value_or(0));
    } else if (key == "String") {
      const std::string_view v = Line();
      if (text) text->TextString = DumpText(v);
    } else if (key == "CellName") {
      const std::string_view v = Line();
      if (symbol) symbol->SymbolName = DumpText(v);
    } else if (key == "Rotation") {
      const double v = Real();
      if (symbol) symbol->SymbolRotation = v;
      if (text) text->TextRotation = v;
      // The macro prints StartAngle before Rotation, so the rotation is taken off the value
      // already read. For example, 1.0 with rotation 0.25 gives 0.75. If Rotation came first,
      // StartAngle would overwrite the correction.
      if (arc) arc->StartAngle -= v;
    } else if (key == "Origin") {
      const CadPoint3 p = Point();
      if (symbol) symbol->Origin = p;
      if (text) text->Origin = p;
      if (circle) circle->Centre = p;
    } else if (key == "Vertex") {
      const CadPoint3 p = Point();
      // Vertices of anything but a polyline are read and dropped; a complex chain gets its
      // vertices from its components instead.
      if (kind == CmKind::Polyline && entity) static_cast<CmPolylineEntity*>(entity)->AddVertex(p.x, p.y, p.z);
    } else if (key == "PrimaryAxis") {
      const double v = Real();
      if (circle) circle->Radius = v;
      // For a cell, the primary axis value is stored as its scale.
      if (symbol) symbol->SymbolScale = v;
    } else if (key == "StartAngle") {
      const double v = Real();
      if (arc) arc->StartAngle = v;
    } else if (key == "SweepAngle") {
      const double v = Real();
      if (arc) arc->SweepAngle = v;
    } else if (key == "RangeLow" || key == "RangeHigh" || key == "StartPoint" || key == "EndPoint" ||
               key == "Centroid" || key.starts_with("CellBox")) {
      // These keys carry a point of three value lines that the model does not use.
      Skip(3);
    } else {
      // Any other key is assumed to have exactly one value line.
      Skip(1);  // keys the model does not use, and unrecognised ones
    }
  }

  // A component read inside `parent`'s record.
  static void Attach(CmEntity* parent, std::unique_ptr<CmEntity> component) {
    if (!parent || !component) return;
    switch (parent->Kind()) {
      case CmKind::Group:
        static_cast<CmEntities*>(parent)->Add(std::move(component));
        break;
      case CmKind::Symbol:
        // A symbol copies level name, colour and (from a non-text component) line style from its
        // components until it holds a non-empty level name.
        if (parent->LevelName.empty()) {
          parent->LevelName = component->LevelName;
          parent->Color = component->Color;
          if (component->Kind() != CmKind::Text) {
            const std::string* style = LineStyleOf(*component);
            *LineStyleOf(*parent) = style ? *style : std::string();
          }
        }
        break;
      case CmKind::Polyarc:
        AppendToPolyarc(*static_cast<CmPolyarcEntity*>(parent), *component);
        break;
      default:
        break;
    }
  }

  static void AppendToPolyarc(CmPolyarcEntity& polyarc, const CmEntity& component) {
    if (component.Kind() == CmKind::Polyline) {
      const auto& vertices = static_cast<const CmPolylineEntity&>(component).Vertices;
      // After the first component, each component's first vertex is skipped because it repeats the
      // chain's last one. Segments (0,0)-(1,0) and (1,0)-(1,1) give three vertices.
      for (std::size_t i = polyarc.Vertices.empty() ? 0 : 1; i < vertices.size(); ++i)
        polyarc.AddVertex(vertices[i].x, vertices[i].y, vertices[i].z);
    } else if (component.Kind() == CmKind::Arc) {
      const auto& arc = static_cast<const CmArcEntity&>(component);
      // ArcToPolyarc supplies the arc's start and end points as two vertices.
      const auto ends = ArcToPolyarc(arc);
      const CadPoint3& start = ends->Vertices[0];
      const CadPoint3& end = ends->Vertices[1];
      if (polyarc.Vertices.empty()) polyarc.AddVertex(start.x, start.y, start.z);
      // The bulge belongs to the segment leaving the current last vertex. It is tan(sweep/4): a
      // half circle with sweep π gives tan(π/4) = 1.
      polyarc.Bulges.back() = std::tan(arc.SweepAngle / 4);
      polyarc.AddVertex(end.x, end.y, end.z);
    }
  }

  static std::unique_ptr<CmEntity> Finish(std::unique_ptr<CmEntity> entity, std::int64_t type) {
    if (!entity) return nullptr;
    switch (entity->Kind()) {
      case CmKind::Polyline: {
        auto& line = static_cast<CmPolylineEntity&>(*entity);
        // The repeated closing vertex is dropped, so a square written with 5 vertices becomes a
        // closed polyline of 4.
        if (type == kShape && line.Vertices.size() >= kShapeMinVertices) {
          line.Closed = true;
          line.Vertices.pop_back();
        }
        // A shape still has at least three vertices here, so only lines and line strings can
        // become point markers.
        if (line.Vertices.size() == 2) {
          const CadPoint3& a = line.Vertices[0];
          const CadPoint3& b = line.Vertices[1];
          if (Distance3D(a.x, a.y, a.z, b.x, b.y, b.z) < kPointMarkerLength) return PointMarker(line);
        }
        return entity;
      }
      case CmKind::Group: return FinishGroup(std::move(entity));
      case CmKind::Arc: {
        const auto& arc = static_cast<const CmArcEntity&>(*entity);
        // A sweep beyond kFullSweep (about 2π) is turned into a full circle.
        if (arc.SweepAngle > kFullSweep) return FullCircle(arc);
        return entity;
      }
      default: return entity;
    }
  }

  static std::unique_ptr<CmEntity> PointMarker(const CmPolylineEntity& line) {
    auto marker = std::make_unique<CmSymbolEntity>();
    marker->Origin = line.Vertices[0];
    marker->ElementId = line.ElementId;
    marker->LevelName = line.LevelName;
    marker->Color = line.Color;
    marker->LineStyle = line.LineStyle;
    marker->XData = line.XData;
    return marker;
  }

  static std::unique_ptr<CmEntity> FullCircle(const CmArcEntity& arc) {
    auto circle = std::make_unique<CmCircleEntity>();
    circle->Centre = arc.Centre;
    circle->Radius = arc.Radius;
    circle->ElementId = arc.ElementId;
    circle->LevelName = arc.LevelName;
    circle->Color = arc.Color;
    circle->LineStyle = arc.LineStyle;
    circle->XData = arc.XData;
    return circle;
  }

  // An anonymous cell: its components joined into one entity when they can be.
  static std::unique_ptr<CmEntity> FinishGroup(std::unique_ptr<CmEntity> entity) {
    auto& group = static_cast<CmEntities&>(*entity);
    // A cell with no modelled component disappears from the result.
    if (group.Count() == 0) return nullptr;
    // The joined entity takes level, colour and style from the first component.
    const std::string firstLevel = group.Items[0]->LevelName;
    const std::int32_t firstColor = group.Items[0]->Color;
    const std::string* firstStyleRef = LineStyleOf(*group.Items[0]);
    const std::string firstStyle = firstStyleRef ? *firstStyleRef : std::string();
    std::unique_ptr<CmEntity> simple = SimplifyEntity(group);
    // Components that cannot be joined are kept as the group.
    if (!simple) return entity;
    simple->LevelName = firstLevel;
    simple->Color = firstColor;
    if (std::string* style = LineStyleOf(*simple)) *style = firstStyle;
    // The cell's own identity and attached data stay with what replaces it.
    if (simple->ElementId.empty()) simple->ElementId = group.ElementId;
    if (simple->XData.empty()) simple->XData = group.XData;
    return simple;
  }

  DumpLines& lines_;
};

}  // namespace

std::unique_ptr<CmEntities> ReadElementDump(const std::string& path) {
  // DumpLines is built from a filesystem path so that the file constructor is chosen.
  DumpLines lines{std::filesystem::path(path)};
  if (!lines.Opened()) return nullptr;
  return ElementDumpReader(lines).ReadAll();
}

std::unique_ptr<CmEntities> ReadElementDump(DumpLines& lines) { return ElementDumpReader(lines).ReadAll(); }

std::unique_ptr<CmEntities> ReadElementDumpText(std::string_view text) {
  DumpLines lines(text);
  return ElementDumpReader(lines).ReadAll();
}

}  // namespace velmora
