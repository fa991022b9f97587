/*
 * Serves the current drawing's entities to the CAD link as objects of three other platforms'
 * object models, picked by `c.platform.code` in OtherCadDocumentGet. Each entity object is a
 * Served whose lambdas capture only the entity's handle and look it up in the session's document
 * on every access, so an erased entity answers with an error, not old data. Collections are built
 * from handles, layer names or vertices copied when the collection is read. The only exception is
 * DesignCAD's entity list, which re-reads the document each time. One process-wide selection set
 * is shared by all three platforms: the Selected member writes it, and Selected gets and
 * TurboCAD's Selection read it.
 */
#include "OtherCadEntities.h"

#include "SimulatedMembers.h"

#include <algorithm>
#include <set>

namespace cadsim {
namespace {

using velmora::cadlink::LinkError;
using velmora::cadlink::LinkResult;
using velmora::cadlink::Reference;
using velmora::cadlink::SameName;
using velmora::cadlink::ServedObject;
using velmora::cadlink::Variant;
using velmora::cadlink::VariantList;

// Compared only with `c.platform.code` in OtherCadDocumentGet, so a member below is served only
// when the active platform has the matching code.
constexpr int kTurboCad = 31;
constexpr int kDesignCad = 41;
constexpr int kCorelDraw = 60;

// DesignCAD's entity types.
constexpr int kDcadPoint = 1;
constexpr int kDcadLine = 10;
constexpr int kDcadCircle = 20;
constexpr int kDcadArc = 30;
constexpr int kDcadSymbol = 300;
constexpr int kDcadText = 400;
constexpr int kDcadParagraphText = 401;
// CorelDRAW's shape types.
constexpr int kCorelCurve = 3;
constexpr int kCorelText = 6;
constexpr int kCorelGroup = 7;
constexpr int kCorelConnector = 19;

// Every member name in this file is matched through SameName, so whatever name-matching rules
// SameName applies hold for all of them.
bool Is(const QString& name, const char* member) { return SameName(name, QLatin1String(member)); }
LinkResult BadArgs() { return LinkResult::Error(LinkError::BadArgs, QStringLiteral("Invalid argument.")); }
LinkResult Failed(const QString& message) { return LinkResult::Error(LinkError::Failed, message); }
// Every entity getter returns this when its captured handle is no longer found in the current
// document.
LinkResult Erased() { return Failed(QStringLiteral("The object has been erased.")); }

// The handles the user has selected (one drawing is served at a time).
std::set<std::string>& Selection() {
  // Created on first use and kept for the life of the process. Nothing here removes a handle when
  // its entity disappears, so TurboCadGraphics only lists handles that are both in the drawing's
  // main index and in this set.
  static std::set<std::string> handles;
  return handles;
}

// An object whose members are answered by functions; busy and failing
// members are refused as by every object of the simulator.
class Served : public ServedObject {
 public:
  using Getter = std::function<std::optional<LinkResult>(const QString&, const VariantList&)>;
  using Setter = std::function<std::optional<LinkResult>(const QString&, const Variant&)>;
  // Any of the three functions may be empty. An empty one is skipped, and a function that returns
  // nullopt passes the member on to ServedObject's default handling.
  Served(SimContext& c, Getter get, Getter call = {}, Setter set = {})
      : c_(c), get_(std::move(get)), call_(std::move(call)), set_(std::move(set)) {}
  // The refusal check comes first, so a busy or failing member is refused before any getter runs.
  LinkResult Get(const QString& name, const VariantList& args) override {
    if (auto refused = Refused(name)) return *refused;
    if (get_)
      if (auto r = get_(name, args)) return *r;
    return ServedObject::Get(name, args);
  }
  // After call_ declines, get_ is tried, so members answered only by a getter (such as a
  // collection's Item) work whether the client reads them or invokes them.
  LinkResult Call(const QString& name, const VariantList& args) override {
    if (auto refused = Refused(name)) return *refused;
    if (call_)
      if (auto r = call_(name, args)) return *r;
    if (get_)
      if (auto r = get_(name, args)) return *r;
    return ServedObject::Call(name, args);
  }
  // Only the value reaches set_. The extra args are seen only by the ServedObject fallback.
  LinkResult Set(const QString& name, const Variant& value, const VariantList& args) override {
    if (auto refused = Refused(name)) return *refused;
    if (set_)
      if (auto r = set_(name, value)) return *r;
    return ServedObject::Set(name, value, args);
  }

 private:
  // Asked again for every member access, so a member's busy or failing state can change between
  // calls on the same object.
  std::optional<LinkResult> Refused(const QString& name) const { return RefusedMember(c_, name); }
  SimContext& c_;
  Getter get_, call_;
  Setter set_;
};

std::shared_ptr<ServedObject> Make(SimContext& c, Served::Getter get, Served::Getter call = {},
                                   Served::Setter set = {}) {
  return std::make_shared<Served>(c, std::move(get), std::move(call), std::move(set));
}

// A read-only collection of `count` items from index `base`.
std::shared_ptr<ServedObject> Collection(SimContext& c, int base, std::function<std::size_t()> count,
                                         std::function<std::shared_ptr<ServedObject>(std::size_t)> item) {
  // `count` runs on every Count and every Item, so a collection tracks the document only if its
  // count function reads the document. The caller's index has `base` subtracted from it. For
  // example, with base 1, Item(1) gives item(0), and Item(0) gives -1, which is out of range. A
  // missing, extra or non-numeric argument gives BadArgs.
  return Make(c, [base, count, item](const QString& name, const VariantList& args) -> std::optional<LinkResult> {
    if (Is(name, "Count")) return LinkResult::Value(static_cast<qint64>(count()));
    if (!Is(name, "Item")) return std::nullopt;
    if (args.size() != 1 || !args[0].IsNumber()) return BadArgs();
    const qint64 i = args[0].ToInteger(-1) - base;
    if (i < 0 || i >= static_cast<qint64>(count())) return Failed(QStringLiteral("Index out of range."));
    return LinkResult::Value(Reference(item(static_cast<std::size_t>(i))));
  });
}

// A point with members named `x`, `y`, `z`.
std::shared_ptr<ServedObject> PointObject(SimContext& c, Vertex v, const char* x, const char* y, const char* z) {
  // The vertex is copied into the object. A null `z` leaves out the third member, which gives
  // CorelDRAW's two-coordinate points.
  return Make(c, [v, x, y, z](const QString& name, const VariantList&) -> std::optional<LinkResult> {
    if (Is(name, x)) return LinkResult::Value(v.x);
    if (Is(name, y)) return LinkResult::Value(v.y);
    if (z && Is(name, z)) return LinkResult::Value(v.z);
    return std::nullopt;
  });
}

// The points of an entity: a line's two ends, a polyline's vertices (a heavy
// one's from its VERTEX records), else its insertion point or centre.
std::vector<Vertex> VerticesOf(const Drawing& d, const Entity& e) {
  // These two types keep their stored points as they are, in order.
  if (e.type == "LINE" || e.type == "LWPOLYLINE") return e.points;
  if (e.type == "POLYLINE") {
    std::vector<Vertex> vertices;
    // A heavy polyline's vertices are the VERTEX records right after it in `entities`. The scan
    // stops at the first record of any other type, and a VERTEX with no points adds nothing.
    for (std::size_t i = static_cast<std::size_t>(d.IndexOf(e.handle)) + 1;
         i < d.entities.size() && d.entities[i].type == "VERTEX"; ++i)
      if (!d.entities[i].points.empty()) vertices.push_back(d.entities[i].points[0]);
    return vertices;
  }
  // Any other type yields at most its first stored point, and an entity without points yields an
  // empty list.
  if (e.points.empty()) return {};
  return {e.points[0]};
}

// The handles of the drawing's main entities, in order.
std::vector<std::string> MainHandles(const Drawing& d) {
  std::vector<std::string> handles;
  // Handles are copied instead of indices, so collections built from this list find their entities
  // by name even if positions shift.
  for (int i : d.MainIndex()) handles.push_back(d.entities[static_cast<std::size_t>(i)].handle);
  return handles;
}

// Members every platform's entity shares: Selected (read and write).
std::optional<LinkResult> SetSelected(const std::string& handle, const QString& name, const Variant& value) {
  // Inserting or erasing an existing state is harmless, so setting Selected twice has no further
  // effect. Any other member returns nullopt and goes to the base Set.
  if (!Is(name, "Selected")) return std::nullopt;
  if (value.ToBool()) Selection().insert(handle);
  else Selection().erase(handle);
  return LinkResult::Value();
}

// ---- TurboCAD -------------------------------------------------------------

QString TurboCadType(const Entity& e) {
  // Line and polyline kinds share one type. Types not mapped here pass through as their raw name,
  // so a CIRCLE reports "CIRCLE".
  if (e.type == "LINE" || e.type == "LWPOLYLINE" || e.type == "POLYLINE") return QStringLiteral("GRAPHIC");
  if (e.type == "TEXT" || e.type == "MTEXT") return QStringLiteral("TEXT");
  if (e.type == "POINT") return QStringLiteral("TCW30POINT");
  return QString::fromStdString(e.type);
}

std::shared_ptr<ServedObject> TurboCadGraphic(SimContext& c, std::string handle) {
  // The context is captured by reference, so the object must not outlive the SimContext it was
  // made for.
  auto get = [&c, handle](const QString& name, const VariantList&) -> std::optional<LinkResult> {
    Drawing& d = c.session.Document();
    const Entity* e = d.Find(handle);
    if (!e) return Erased();
    if (Is(name, "Type")) return LinkResult::Value(TurboCadType(*e));
    if (Is(name, "Selected")) return LinkResult::Value(Selection().count(handle) > 0);
    // An INSERT has an empty Name. Its block name is served by Block instead, and every other
    // entity's Name is its text.
    if (Is(name, "Name")) return LinkResult::Value(QString::fromStdString(e->type == "INSERT" ? std::string() : e->text));
    if (Is(name, "Layer")) {
      const QString layer = QString::fromStdString(e->layer);
      // The layer name is copied when Layer is read, so the returned object does not follow later
      // changes to the entity.
      return LinkResult::Value(Reference(Make(c, [layer](const QString& member, const VariantList&) -> std::optional<LinkResult> {
        if (Is(member, "Name")) return LinkResult::Value(layer);
        return std::nullopt;
      })));
    }
    if (Is(name, "Block") && e->type == "INSERT") {
      const QString block = QString::fromStdString(e->name);
      return LinkResult::Value(Reference(Make(c, [block](const QString& member, const VariantList&) -> std::optional<LinkResult> {
        if (Is(member, "Name")) return LinkResult::Value(block);
        return std::nullopt;
      })));
    }
    if (Is(name, "Vertices")) {
      // The vertex list is computed once and shared by the collection's two lambdas through the
      // shared_ptr, so the collection stays valid after this getter returns. It is indexed from 0.
      auto vertices = std::make_shared<std::vector<Vertex>>(VerticesOf(d, *e));
      return LinkResult::Value(Reference(Collection(
          c, 0, [vertices] { return vertices->size(); },
          [&c, vertices](std::size_t i) { return PointObject(c, (*vertices)[i], "X", "Y", "Z"); })));
    }
    return std::nullopt;
  };
  auto set = [handle](const QString& name, const Variant& value) { return SetSelected(handle, name, value); };
  return Make(c, get, {}, set);
}

// The graphics of the drawing, or the selected ones.
std::shared_ptr<ServedObject> TurboCadGraphics(SimContext& c, bool selectedOnly) {
  // Handles are taken in main-index order when Graphics or Selection is read. For Selection, only
  // handles in the selection set at that moment are kept, so later selection changes do not alter
  // a collection already handed out.
  auto handles = std::make_shared<std::vector<std::string>>(MainHandles(c.session.Document()));
  if (selectedOnly)
    std::erase_if(*handles, [](const std::string& h) { return Selection().count(h) == 0; });
  return Collection(
      c, 0, [handles] { return handles->size(); },
      [&c, handles](std::size_t i) { return TurboCadGraphic(c, (*handles)[i]); });
}

// ---- DesignCAD ------------------------------------------------------------

int DesignCadType(const Entity& e) {
  // Entity types without a mapping report 0.
  if (e.type == "LINE" || e.type == "LWPOLYLINE" || e.type == "POLYLINE") return kDcadLine;
  if (e.type == "TEXT") return kDcadText;
  if (e.type == "MTEXT") return kDcadParagraphText;
  if (e.type == "INSERT") return kDcadSymbol;
  if (e.type == "POINT") return kDcadPoint;
  if (e.type == "CIRCLE") return kDcadCircle;
  if (e.type == "ARC") return kDcadArc;
  return 0;
}

std::shared_ptr<ServedObject> DesignCadEntity(SimContext& c, std::string handle) {
  auto get = [&c, handle](const QString& name, const VariantList& args) -> std::optional<LinkResult> {
    Drawing& d = c.session.Document();
    const Entity* e = d.Find(handle);
    if (!e) return Erased();
    if (Is(name, "Type")) return LinkResult::Value(DesignCadType(*e));
    if (Is(name, "Selected")) return LinkResult::Value(Selection().count(handle) > 0);
    // The layer name is converted with QString::toInt, which gives 0 when conversion fails. For
    // example, "7" gives 7 and "Walls" gives 0.
    if (Is(name, "Layer")) return LinkResult::Value(QString::fromStdString(e->layer).toInt());
    if (Is(name, "Text")) return LinkResult::Value(QString::fromStdString(e->text));
    if (Is(name, "Name")) return LinkResult::Value(QString::fromStdString(e->name));
    // Vertices are only computed for members not answered above.
    const std::vector<Vertex> vertices = VerticesOf(d, *e);
    if (Is(name, "PointCount")) return LinkResult::Value(static_cast<qint64>(vertices.size()));
    if (Is(name, "Point")) {
      if (args.size() != 1 || !args[0].IsNumber()) return BadArgs();
      // Point is 1-based: Point(1) is the first vertex. A number that cannot be read as an integer
      // becomes 0, then -1, which is out of range.
      const qint64 i = args[0].ToInteger(0) - 1;
      if (i < 0 || i >= static_cast<qint64>(vertices.size())) return Failed(QStringLiteral("Index out of range."));
      return LinkResult::Value(Reference(PointObject(c, vertices[static_cast<std::size_t>(i)], "X", "Y", "Z")));
    }
    return std::nullopt;
  };
  auto set = [handle](const QString& name, const Variant& value) { return SetSelected(handle, name, value); };
  return Make(c, get, {}, set);
}

std::shared_ptr<ServedObject> DesignCadEntities(SimContext& c) {
  // Both lambdas read the current document on each call, so this collection's Count and Item
  // follow changes to the drawing. Item's index is checked against this count before `item`
  // indexes MainIndex, and indices start at 1.
  auto count = [&c] { return c.session.Document().MainIndex().size(); };
  auto item = [&c](std::size_t i) {
    const Drawing& d = c.session.Document();
    return DesignCadEntity(c, d.entities[static_cast<std::size_t>(d.MainIndex()[i])].handle);
  };
  return Collection(c, 1, count, item);
}

// ---- CorelDRAW ------------------------------------------------------------

int CorelType(const Entity& e) {
  // Anything that is not a line, polyline or text, such as a circle or insert, is reported as a
  // group.
  if (e.type == "LINE") return kCorelConnector;
  if (e.type == "LWPOLYLINE" || e.type == "POLYLINE") return kCorelCurve;
  if (e.type == "TEXT" || e.type == "MTEXT") return kCorelText;
  return kCorelGroup;
}

// A text's story: MTEXT paragraphs ("\P") end with a carriage return.
QString CorelStory(const Entity& e) {
  // In MTEXT each "\P" marker becomes a carriage return, so "A\PB" becomes "A", CR, "B". TEXT is
  // returned unchanged.
  QString text = QString::fromStdString(e.text);
  if (e.type == "MTEXT") text.replace(QStringLiteral("\\P"), QStringLiteral("\r"));
  return text;
}

std::shared_ptr<ServedObject> CorelShape(SimContext& c, std::string handle) {
  auto get = [&c, handle](const QString& name, const VariantList&) -> std::optional<LinkResult> {
    Drawing& d = c.session.Document();
    const Entity* e = d.Find(handle);
    if (!e) return Erased();
    const std::vector<Vertex> vertices = VerticesOf(d, *e);
    // An entity with no vertices reports the position of a default-constructed Vertex.
    const Vertex first = vertices.empty() ? Vertex{} : vertices.front();
    if (Is(name, "Type")) return LinkResult::Value(CorelType(*e));
    if (Is(name, "Selected")) return LinkResult::Value(Selection().count(handle) > 0);
    if (Is(name, "PositionX")) return LinkResult::Value(first.x);
    if (Is(name, "PositionY")) return LinkResult::Value(first.y);
    // Curve is only answered for polylines; other shapes fall through to the base object. Its
    // Nodes collection is 1-based and holds two-coordinate points copied now.
    if (Is(name, "Curve") && CorelType(*e) == kCorelCurve) {
      auto nodes = std::make_shared<std::vector<Vertex>>(vertices);
      auto list = Collection(
          c, 1, [nodes] { return nodes->size(); },
          [&c, nodes](std::size_t i) { return PointObject(c, (*nodes)[i], "PositionX", "PositionY", nullptr); });
      return LinkResult::Value(Reference(Make(c, [list](const QString& member, const VariantList&) -> std::optional<LinkResult> {
        if (Is(member, "Nodes")) return LinkResult::Value(Reference(list));
        return std::nullopt;
      })));
    }
    // A connector needs at least two vertices. It reports the first as its start and the last as
    // its end.
    if (Is(name, "Connector") && CorelType(*e) == kCorelConnector && vertices.size() >= 2) {
      const Vertex start = vertices.front(), end = vertices.back();
      return LinkResult::Value(Reference(Make(c, [&c, start, end](const QString& member, const VariantList&) -> std::optional<LinkResult> {
        if (Is(member, "StartPoint")) return LinkResult::Value(Reference(PointObject(c, start, "PositionX", "PositionY", nullptr)));
        if (Is(member, "EndPoint")) return LinkResult::Value(Reference(PointObject(c, end, "PositionX", "PositionY", nullptr)));
        return std::nullopt;
      })));
    }
    // The text is reached through Shape.Text.Story.Text, and the story is fixed when Text is read.
    if (Is(name, "Text") && CorelType(*e) == kCorelText) {
      const QString story = CorelStory(*e);
      auto storyObject = Make(c, [story](const QString& member, const VariantList&) -> std::optional<LinkResult> {
        if (Is(member, "Text")) return LinkResult::Value(story);
        return std::nullopt;
      });
      return LinkResult::Value(Reference(Make(c, [storyObject](const QString& member, const VariantList&) -> std::optional<LinkResult> {
        if (Is(member, "Story")) return LinkResult::Value(Reference(storyObject));
        return std::nullopt;
      })));
    }
    return std::nullopt;
  };
  auto set = [handle](const QString& name, const Variant& value) { return SetSelected(handle, name, value); };
  return Make(c, get, {}, set);
}

std::shared_ptr<ServedObject> CorelLayer(SimContext& c, std::string layer) {
  // Name answers without reading the document. Shapes is rebuilt on each read from main entities
  // whose layer equals this name exactly.
  auto get = [&c, layer](const QString& name, const VariantList&) -> std::optional<LinkResult> {
    if (Is(name, "Name")) return LinkResult::Value(QString::fromStdString(layer));
    if (!Is(name, "Shapes")) return std::nullopt;
    const Drawing& d = c.session.Document();
    auto handles = std::make_shared<std::vector<std::string>>();
    for (int i : d.MainIndex())
      if (d.entities[static_cast<std::size_t>(i)].layer == layer)
        handles->push_back(d.entities[static_cast<std::size_t>(i)].handle);
    return LinkResult::Value(Reference(Collection(
        c, 1, [handles] { return handles->size(); },
        [&c, handles](std::size_t i) { return CorelShape(c, (*handles)[i]); })));
  };
  return Make(c, get);
}

// Distinct layer names, in the order they first appear in the main index. Layers used only by
// entities outside the main index are not listed.
std::vector<std::string> CorelLayerNames(const Drawing& d) {
  std::vector<std::string> layers;
  for (int i : d.MainIndex()) {
    const std::string& layer = d.entities[static_cast<std::size_t>(i)].layer;
    if (std::find(layers.begin(), layers.end(), layer) == layers.end()) layers.push_back(layer);
  }
  return layers;
}

// Layers are recomputed from the document each time the page's Layers member is read.
std::shared_ptr<ServedObject> CorelPage(SimContext& c) {
  return Make(c, [&c](const QString& name, const VariantList&) -> std::optional<LinkResult> {
    if (!Is(name, "Layers")) return std::nullopt;
    auto layers = std::make_shared<std::vector<std::string>>(CorelLayerNames(c.session.Document()));
    return LinkResult::Value(Reference(Collection(
        c, 1, [layers] { return layers->size(); },
        [&c, layers](std::size_t i) { return CorelLayer(c, (*layers)[i]); })));
  });
}

}  // namespace

// Returns nullopt for any name that is not served by the active platform, so the caller can try
// elsewhere.
std::optional<LinkResult> OtherCadDocumentGet(SimContext& c, const QString& name) {
  const int code = c.platform.code;
  if (code == kTurboCad && Is(name, "Graphics")) return LinkResult::Value(Reference(TurboCadGraphics(c, false)));
  if (code == kTurboCad && Is(name, "Selection")) return LinkResult::Value(Reference(TurboCadGraphics(c, true)));
  if (code == kDesignCad && Is(name, "Entities")) return LinkResult::Value(Reference(DesignCadEntities(c)));
  if (code == kCorelDraw && Is(name, "ActivePage")) return LinkResult::Value(Reference(CorelPage(c)));
  if (code == kCorelDraw && Is(name, "ActiveLayer")) {
    const Drawing& d = c.session.Document();
    const auto& main = d.MainIndex();
    // The active layer is the layer of the last main entity. A drawing with no main entities
    // reports layer "0".
    const std::string layer = main.empty() ? std::string("0") : d.entities[static_cast<std::size_t>(main.back())].layer;
    return LinkResult::Value(Reference(CorelLayer(c, layer)));
  }
  return std::nullopt;
}

}  // namespace cadsim
