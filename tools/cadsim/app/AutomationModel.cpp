/*
 * Serves the simulator's automation object model over the link. SimProgram::Application hands out
 * a SimApplication, and its members return fresh references to documents, the document collection,
 * model space, utility and key-in objects, all sharing one SimContext. Every served object derives
 * from SimObject, which checks RefusedMember for the member name before dispatching to DoGet,
 * DoSet or DoCall; a name no layer knows gives NoMember. Entities are held by handle and documents
 * by id, and each access looks them up again, so an erased entity or closed document gives a
 * failure rather than a stale object. Keys for commands reach the session through Type, either at
 * once or from a zero-delay timer after the reply.
 */
#include "AutomationModel.h"

#include "MicroStationCom.h"
#include "PlatformObjects.h"
#include "SimulatedMembers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <cmath>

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

// The zero-delay single shot runs on the event loop after the current call has returned and its
// reply has gone out. The keys are moved into the lambda so they outlive the caller, but the
// session is captured by reference and must outlive the queued call.
void TypeLater(CadSession& session, std::string keys) {
  QTimer::singleShot(0, [&session, keys = std::move(keys)] { session.Type(keys); });
}

// Every member lookup below goes through this, so how names match is decided by SameName alone.
bool Is(const QString& name, const char* member) { return SameName(name, QLatin1String(member)); }

// The three error shapes the served objects return: unknown member, bad arguments, and a failure
// with its own message.
LinkResult NoMember() { return LinkResult::Error(LinkError::NoMember, QStringLiteral("Unknown name.")); }
LinkResult BadArgs() { return LinkResult::Error(LinkError::BadArgs, QStringLiteral("Invalid argument.")); }
LinkResult Failed(const QString& message) { return LinkResult::Error(LinkError::Failed, message); }

// A null value becomes an empty Variant, the symbol T becomes true and any other symbol its name.
// A list walks its cdr chain, and a dotted tail is appended as a last item, so (1 . 2) and (1 2)
// both give [1, 2].
Variant FromLisp(const Lv& v) {
  if (!v) return {};
  switch (v->kind) {
    case LispKind::Int: return Variant(static_cast<qint64>(v->integer));
    case LispKind::Real: return Variant(v->real);
    case LispKind::Str:
    case LispKind::Ename: return Variant(QString::fromStdString(v->text));
    case LispKind::Sym: return v->text == "T" ? Variant(true) : Variant(QString::fromStdString(v->text));
    case LispKind::Cons: {
      VariantList items;
      Lv cell = v;
      for (; cell && cell->kind == LispKind::Cons; cell = cell->cdr) items << FromLisp(cell->car);
      if (cell) items << FromLisp(cell);
      return Variant(items);
    }
    // Any other kind goes across as its printed text from ToText.
    default: return Variant(QString::fromStdString(ToText(v, true)));
  }
}

// Empty and false both map to nil, so a false sent this way comes back from FromLisp as an empty
// Variant, not false. Arrays convert item by item into a list.
Lv ToLisp(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::Empty: return nullptr;
    case Variant::Kind::Bool: return v.ToBool() ? True() : nullptr;
    case Variant::Kind::Integer: return MakeInt(v.ToInteger());
    case Variant::Kind::Double: return MakeReal(v.ToDouble());
    case Variant::Kind::String: return MakeStr(v.ToString().toStdString());
    case Variant::Kind::Array: {
      std::vector<Lv> items;
      for (const Variant& item : v.ToList()) items.push_back(ToLisp(item));
      return MakeList(items);
    }
    default: return nullptr;
  }
}

// Every served object: the busy and failing-member behaviours, then its members.
class SimObject : public ServedObject {
 public:
  explicit SimObject(SimContext& c) : c_(c) {}
  // Get, Set and Call are final, so no subclass can skip the refusal check; it always runs before
  // the subclass's own members.
  LinkResult Get(const QString& name, const VariantList& args) final {
    if (auto refused = Refuse(name)) return *refused;
    return DoGet(name, args);
  }
  LinkResult Set(const QString& name, const Variant& value, const VariantList& args) final {
    if (auto refused = Refuse(name)) return *refused;
    return DoSet(name, value, args);
  }
  LinkResult Call(const QString& name, const VariantList& args) final {
    if (auto refused = Refuse(name)) return *refused;
    return DoCall(name, args);
  }

 protected:
  // The defaults answer NoMember, so a subclass overrides only the kinds of access it serves.
  virtual LinkResult DoGet(const QString&, const VariantList&) { return NoMember(); }
  virtual LinkResult DoSet(const QString&, const Variant&, const VariantList&) { return NoMember(); }
  virtual LinkResult DoCall(const QString&, const VariantList&) { return NoMember(); }
  SimContext& c_;

 private:
  std::optional<LinkResult> Refuse(const QString& name) const { return RefusedMember(c_, name); }
};

// A linear scan of the table; any type not listed, a VERTEX record for instance, is reported as
// AcDbEntity.
QString ObjectNameOf(const Entity& e) {
  static const std::pair<const char*, const char*> names[] = {
      {"LINE", "AcDbLine"}, {"LWPOLYLINE", "AcDbPolyline"}, {"POLYLINE", "AcDb2dPolyline"},
      {"ARC", "AcDbArc"}, {"CIRCLE", "AcDbCircle"}, {"TEXT", "AcDbText"}, {"MTEXT", "AcDbMText"},
      {"INSERT", "AcDbBlockReference"}, {"POINT", "AcDbPoint"}, {"IMAGE", "AcDbRasterImage"}};
  for (const auto& [type, name] : names) {
    if (e.type == type) return QString::fromLatin1(name);
  }
  return QStringLiteral("AcDbEntity");
}

// GetXData(AppName, XDataType, XDataValue) gives its two output arguments as
// [types, values]: the application name (1001) and its strings (1000); an
// empty name gives the entity's data of any application.
LinkResult ExtendedData(const Entity& e, const QString& app) {
  constexpr int kApplicationCode = 1001, kStringCode = 1000;
  VariantList types, values;
  const QString own = QString::fromStdString(e.xdataApp);
  // An entity without its own application name gives two empty lists. With a name "APP" and two
  // strings, asking for "" or "app" gives types [1001, 1000, 1000], because the name is compared
  // without case.
  if (!own.isEmpty() && (app.isEmpty() || app.compare(own, Qt::CaseInsensitive) == 0)) {
    types << kApplicationCode;
    values << own;
    for (const std::string& text : e.xdataTexts) {
      types << kStringCode;
      values << QString::fromStdString(text);
    }
  }
  return LinkResult::Value(VariantList{Variant(types), Variant(values)});
}

// Holds only the handle and calls Find on every access, so members keep working after other
// entities are added or erased and fail once this one is gone.
class SimEntity : public SimObject {
 public:
  SimEntity(SimContext& c, std::string handle) : SimObject(c), handle_(std::move(handle)) {}

 protected:
  Entity* Find() { return c_.session.Document().Find(handle_); }

  LinkResult DoGet(const QString& name, const VariantList&) override {
    Entity* e = Find();
    if (!e) return Failed(QStringLiteral("The object has been erased."));
    const auto& p = e->points;
    const Vertex first = p.empty() ? Vertex{} : p[0];
    if (Is(name, "Handle")) return LinkResult::Value(QString::fromStdString(e->handle));
    if (Is(name, "ObjectName")) return LinkResult::Value(ObjectNameOf(*e));
    if (Is(name, "EntityName")) return LinkResult::Value(ObjectNameOf(*e));
    if (Is(name, "Layer")) return LinkResult::Value(QString::fromStdString(e->layer));
    if (Is(name, "Color")) return LinkResult::Value(e->color);
    // A flat list of the points: x,y pairs for a lightweight polyline, x,y,z triples for a line,
    // so a line from (0,0,0) to (1,2,3) gives [0,0,0,1,2,3].
    if (Is(name, "Coordinates") && (e->type == "LWPOLYLINE" || e->type == "LINE")) {
      VariantList values;
      for (const Vertex& v : p) {
        values << v.x << v.y;
        if (e->type != "LWPOLYLINE") values << v.z;
      }
      return LinkResult::Value(values);
    }
    if (Is(name, "Closed") && e->type == "LWPOLYLINE") return LinkResult::Value(e->closed);
    // All three names give the first stored point whatever the entity type, so an arc's StartPoint
    // is its centre here.
    if ((Is(name, "InsertionPoint") || Is(name, "Center") || Is(name, "StartPoint")) && !p.empty()) {
      return LinkResult::Value(Point(first));
    }
    if (Is(name, "EndPoint") && e->type == "LINE" && p.size() > 1) return LinkResult::Value(Point(p[1]));
    if (Is(name, "TextAlignmentPoint") && e->type == "TEXT" && p.size() > 1) return LinkResult::Value(Point(p[1]));
    // Rotation, TextString, Height and XScaleFactor answer for every type from the entity's stored
    // fields.
    if (Is(name, "Rotation")) return LinkResult::Value(e->rotation);
    if (Is(name, "Radius") && (e->type == "CIRCLE" || e->type == "ARC")) return LinkResult::Value(e->radius);
    if (Is(name, "TextString")) return LinkResult::Value(QString::fromStdString(e->text));
    if (Is(name, "Height")) return LinkResult::Value(e->height);
    if (Is(name, "Name") && e->type == "INSERT") return LinkResult::Value(QString::fromStdString(e->name));
    if (Is(name, "XScaleFactor")) return LinkResult::Value(e->scaleX);
    return NoMember();
  }

  LinkResult DoSet(const QString& name, const Variant& value, const VariantList&) override {
    Entity* e = Find();
    if (!e) return Failed(QStringLiteral("The object has been erased."));
    if (Is(name, "Coordinates") && (e->type == "LWPOLYLINE" || e->type == "LINE")) {
      const VariantList& values = value.ToList();
      // Lightweight polylines take x,y pairs and lines take x,y,z triples; an empty or ragged list
      // is rejected before anything changes.
      const int stride = e->type == "LWPOLYLINE" ? 2 : 3;
      if (values.size() % stride != 0 || values.isEmpty()) return BadArgs();
      std::vector<Vertex> points;
      for (qsizetype i = 0; i < values.size(); i += stride) {
        // The vertex at the same position keeps its old bulge and, for a 2D polyline, its old
        // elevation. Vertices beyond the old count start with bulge 0 and z 0, so six values on a
        // two-vertex polyline give a third vertex with both at 0.
        Vertex v{values[i].ToDouble(), values[i + 1].ToDouble(), stride == 3 ? values[i + 2].ToDouble() : 0, 0};
        const std::size_t k = points.size();
        if (k < e->points.size()) {
          v.bulge = e->points[k].bulge;
          if (stride == 2) v.z = e->points[k].z;
        }
        points.push_back(v);
      }
      // Checked after building the list but before assigning it, so a line given anything other
      // than six values is left unchanged.
      if (e->type == "LINE" && points.size() != 2) return BadArgs();
      e->points = points;
    } else if (Is(name, "Closed") && e->type == "LWPOLYLINE") {
      e->closed = value.ToBool();
    } else if ((Is(name, "InsertionPoint") || Is(name, "Center")) && !e->points.empty()) {
      const auto p = PointOf(value);
      if (!p) return BadArgs();
      // The new point replaces the first one with bulge 0.
      e->points[0] = {p->x, p->y, p->z, 0};
    } else if (Is(name, "Rotation")) {
      if (!value.IsNumber()) return BadArgs();
      e->rotation = value.ToDouble();
    } else if (Is(name, "Layer")) {
      e->layer = value.ToString().toStdString();
    } else {
      return NoMember();
    }
    // Only a successful set marks the drawing modified. Unlike DoCall, no changed callback is
    // fired here.
    c_.session.Document().modified = true;
    return LinkResult::Value();
  }

  LinkResult DoCall(const QString& name, const VariantList& args) override {
    Drawing& d = c_.session.Document();
    if (!Find()) return Failed(QStringLiteral("The object has been erased."));
    // The two GetXData lists come from ExtendedData; the application name is the first argument,
    // and a missing one means any application.
    if (Is(name, "GetXData")) return ExtendedData(*Find(), args.value(0).ToString());
    if (Is(name, "Move")) {
      if (args.size() != 2) return BadArgs();
      const auto a = PointOf(args[0]), b = PointOf(args[1]);
      if (!a || !b) return BadArgs();
      d.Move(handle_, *a, *b);
    } else if (Is(name, "Rotate")) {
      // The size check comes first, so when there are not two arguments base is empty and the ||
      // stops before args[1] is read.
      const auto base = args.size() == 2 ? PointOf(args[0]) : std::nullopt;
      if (!base || !args[1].IsNumber()) return BadArgs();
      d.Rotate(handle_, *base, args[1].ToDouble());
    } else if (Is(name, "ScaleEntity")) {
      const auto base = args.size() == 2 ? PointOf(args[0]) : std::nullopt;
      // A scale factor of zero or below is rejected, as are a missing base and a non-numeric
      // factor.
      if (!base || !args[1].IsNumber() || args[1].ToDouble() <= 0) return BadArgs();
      d.Scale(handle_, *base, args[1].ToDouble());
    } else if (Is(name, "GetBoundingBox")) {
      // The extents come back as [min, max] points and return at once, so this query, like
      // GetXData, never fires the changed callback.
      const auto box = d.ExtentsOf(handle_);
      if (!box) return Failed(QStringLiteral("No extents."));
      return LinkResult::Value(VariantList{Point(box->min), Point(box->max)});
    } else if (Is(name, "Update")) {
    } else if (Is(name, "Delete")) {
      d.Erase(handle_);
    } else {
      return NoMember();
    }
    // changed is an optional hook; it fires after each successful Move, Rotate, ScaleEntity,
    // Update and Delete.
    if (c_.session.changed) c_.session.changed();
    return LinkResult::Value();
  }

 private:
  std::string handle_;
};

// Model space: its entities by 0-based index.
class SimModelSpace : public SimObject {
 public:
  using SimObject::SimObject;

 protected:
  // The index is a position in MainIndex, which maps to a slot in the entities vector. With three
  // main entities, Item(3) is out of range, and a value ToInteger cannot read becomes -1, which is
  // out of range too. The returned reference holds the entity's handle, not its position.
  LinkResult Item(const VariantList& args) {
    const auto& main = c_.session.Document().MainIndex();
    if (args.size() != 1 || !args[0].IsNumber()) return BadArgs();
    const qint64 index = args[0].ToInteger(-1);
    if (index < 0 || index >= static_cast<qint64>(main.size())) return Failed(QStringLiteral("Index out of range."));
    return LinkResult::Value(Reference(std::make_shared<SimEntity>(c_, c_.session.Document().entities[main[index]].handle)));
  }
  LinkResult DoGet(const QString& name, const VariantList& args) override {
    if (Is(name, "Count")) return LinkResult::Value(static_cast<qint64>(c_.session.Document().MainIndex().size()));
    if (Is(name, "Item")) return Item(args);
    if (Is(name, "Name")) return LinkResult::Value(QStringLiteral("*Model_Space"));
    return NoMember();
  }
  LinkResult DoCall(const QString& name, const VariantList& args) override {
    if (Is(name, "Item")) return Item(args);
    // AddLine with any other argument count falls through to NoMember rather than BadArgs.
    if (Is(name, "AddLine") && args.size() == 2) {
      const auto a = PointOf(args[0]), b = PointOf(args[1]);
      if (!a || !b) return BadArgs();
      Entity e;
      e.type = "LINE";
      e.points = {{a->x, a->y, a->z, 0}, {b->x, b->y, b->z, 0}};
      // The handle is read from the added entity before the changed hook runs, and the reference
      // is built from it.
      const std::string handle = c_.session.Document().Add(e).handle;
      if (c_.session.changed) c_.session.changed();
      return LinkResult::Value(Reference(std::make_shared<SimEntity>(c_, handle)));
    }
    return NoMember();
  }
};

class SimUtility : public SimObject {
 public:
  using SimObject::SimObject;

 protected:
  LinkResult DoCall(const QString& name, const VariantList& args) override {
    CadSession& s = c_.session;
    if (Is(name, "Prompt")) {
      s.Write(args.value(0).ToString().toStdString());
      return LinkResult::Value();
    }
    if (Is(name, "GetPoint") || Is(name, "GetCorner")) {
      const bool corner = Is(name, "GetCorner");
      // The base point is optional for GetPoint but required for GetCorner, which is checked
      // before *base is read; the prompt is the second argument.
      const auto base = args.isEmpty() ? std::nullopt : PointOf(args[0]);
      if (corner && !base) return BadArgs();
      const std::string prompt = args.value(1).ToString().toStdString();
      const auto p = corner ? s.GetCorner(*base, prompt) : s.GetPoint(prompt, base);
      // When the session yields no point, the call fails with the message Automation gives for
      // keyword input.
      if (!p) return Failed(QStringLiteral("User input is a keyword"));
      return LinkResult::Value(Point(*p));
    }
    if (Is(name, "GetEntity")) {
      // Automation returns the entity and the picked point through two output
      // arguments; here they come back as [entity, point].
      const std::string prompt = args.isEmpty() ? std::string() : args.last().ToString().toStdString();
      const auto picked = s.PickEntity(prompt);
      if (!picked) return Failed(QStringLiteral("Method GetEntity of object IAcadUtility failed"));
      return LinkResult::Value(VariantList{Reference(std::make_shared<SimEntity>(c_, picked->first)), Point(picked->second)});
    }
    // The angle is in radians and z is carried over, so (0,0,0) at angle 0 and distance 5 gives
    // (5,0,0).
    if (Is(name, "PolarPoint") && args.size() == 3) {
      const auto p = PointOf(args[0]);
      if (!p) return BadArgs();
      const double angle = args[1].ToDouble(), distance = args[2].ToDouble();
      return LinkResult::Value(PointVariant(p->x + distance * std::cos(angle), p->y + distance * std::sin(angle), p->z));
    }
    return NoMember();
  }
};

// One open drawing by its number; members other than its names, Activate,
// Save and Close act on the active drawing and need this one to be active.
class SimDocument : public SimObject {
 public:
  // Holds the document's id; each member looks the drawing up again through DocumentById.
  SimDocument(SimContext& c, int id) : SimObject(c), id_(id) {}

 protected:
  LinkResult DoGet(const QString& name, const VariantList& args) override {
    const Drawing* own = c_.session.DocumentById(id_);
    if (!own) return Failed(QStringLiteral("The document has been closed."));
    const Drawing& d = *own;
    const QFileInfo file(QString::fromStdString(d.path));
    // These five answer for any open document, active or not. An untitled drawing reports the name
    // Drawing1.dwg with an empty FullName and Path.
    if (Is(name, "FullName")) return LinkResult::Value(d.path.empty() ? QString() : file.absoluteFilePath());
    if (Is(name, "Name")) return LinkResult::Value(d.path.empty() ? QStringLiteral("Drawing1.dwg") : file.fileName());
    if (Is(name, "Path")) return LinkResult::Value(d.path.empty() ? QString() : file.absolutePath());
    if (Is(name, "Saved")) return LinkResult::Value(!d.modified);
    if (Is(name, "Active")) return LinkResult::Value(c_.session.ActiveId() == id_);
    // From here on the document must be the active one.
    if (auto refused = NotActive()) return *refused;
    // Platform-specific members are tried before the generic ones below, so they can override
    // them.
    if (auto other = PlatformDocumentGet(c_, name, args)) return *other;
    if (Is(name, "ModelSpace")) return LinkResult::Value(Reference(std::make_shared<SimModelSpace>(c_)));
    if (Is(name, "Utility")) return LinkResult::Value(Reference(std::make_shared<SimUtility>(c_)));
    // DesignCAD's entity list and TurboCAD's view, which the link takes on connecting.
    if (Is(name, "Entities") && c_.platform.code == 41) return LinkResult::Value(Reference(std::make_shared<SimModelSpace>(c_)));
    if (Is(name, "ActiveView") && c_.platform.code == 31) return LinkResult::Value(Reference(std::make_shared<SimObject>(c_)));
    if (Is(name, "ActiveSpace")) return LinkResult::Value(1);
    // GetVariable read as a property goes to the method, which repeats the closed and active
    // checks.
    if (Is(name, "GetVariable")) return DoCall(name, args);
    return NoMember();
  }

  LinkResult DoSet(const QString& name, const Variant& value, const VariantList&) override {
    if (auto refused = NotActive()) return *refused;
    if (auto other = PlatformDocumentSet(c_, name, value)) return *other;
    return NoMember();
  }

  std::optional<LinkResult> NotActive() const {
    if (c_.session.ActiveId() == id_) return std::nullopt;
    return Failed(QStringLiteral("The document is not active."));
  }

  LinkResult DoCall(const QString& name, const VariantList& args) override {
    CadSession& s = c_.session;
    Drawing* own = s.DocumentById(id_);
    if (!own) return Failed(QStringLiteral("The document has been closed."));
    // Activate, Save, SaveAs and Close work on an inactive document; everything after NotActive
    // below needs the active one.
    if (Is(name, "Activate")) {
      s.Activate(id_);
      return LinkResult::Value();
    }
    if (Is(name, "Save") || Is(name, "SaveAs")) {
      const std::string path = Is(name, "SaveAs") ? args.value(0).ToString().toStdString() : own->path;
      std::string error;
      // An empty path, such as Save on an untitled drawing or SaveAs with no argument, fails with
      // "Cannot save: " and no further reason.
      if (path.empty() || !s.SaveDrawing(path, &error, own)) return Failed(QString::fromStdString("Cannot save: " + error));
      return LinkResult::Value();
    }
    if (Is(name, "Close")) {
      // Close(SaveChanges)
      if (args.value(0).ToBool(false) && !own->path.empty()) {
        std::string error;
        if (!s.SaveDrawing(own->path, &error, own)) return Failed(QString::fromStdString("Cannot save: " + error));
      }
      s.CloseDocument(id_);
      return LinkResult::Value();
    }
    if (auto refused = NotActive()) return *refused;
    if (auto other = PlatformDocumentCall(c_, name, args)) return *other;
    if (Is(name, "SendCommand")) {
      // Typed after the reply, as the command may wait for a click (a pick
      // routine) while the caller waits for its answer file.
      if (args.size() != 1) return BadArgs();
      TypeLater(s, args[0].ToString().toStdString());
      return LinkResult::Value();
    }
    if (Is(name, "EvaluateLispExpression")) {
      if (args.size() != 1) return BadArgs();
      std::string error;
      const Lv value = s.Evaluate(args[0].ToString().toStdString(), &error);
      if (!error.empty()) return Failed(QString::fromStdString(error));
      return LinkResult::Value(FromLisp(value));
    }
    if (Is(name, "GetVariable")) {
      if (args.size() != 1) return BadArgs();
      const Lv value = s.GetVar(args[0].ToString().toStdString());
      if (!value) return Failed(QStringLiteral("Error getting system variable"));
      return LinkResult::Value(FromLisp(value));
    }
    if (Is(name, "SetVariable")) {
      if (args.size() != 2) return BadArgs();
      if (!s.SetVar(args[0].ToString().toStdString(), ToLisp(args[1]))) {
        return Failed(QStringLiteral("Error setting system variable"));
      }
      return LinkResult::Value();
    }
    if (Is(name, "HandleToObject")) {
      // The handle is upper-cased before lookup, so "2f" finds the entity stored as "2F". The
      // lookup uses the session's current drawing, which NotActive has just confirmed to be this
      // one.
      const std::string handle = args.value(0).ToString().toUpper().toStdString();
      if (!s.Document().Find(handle)) return Failed(QStringLiteral("Invalid handle"));
      return LinkResult::Value(Reference(std::make_shared<SimEntity>(c_, handle)));
    }
    // Regen is accepted and does nothing.
    if (Is(name, "Regen")) return LinkResult::Value();
    return NoMember();
  }

 private:
  int id_;
};

// MicroStation's key-in queue (CadInputQueue) and MbeDgnInfo: key-ins go to the
// command line as typed text, where "MACRO <file>" runs a BASIC macro.
class SimKeyins : public SimObject {
 public:
  using SimObject::SimObject;

 protected:
  // Reports the path of the session's current drawing, which is empty for an untitled one.
  LinkResult DoGet(const QString& name, const VariantList&) override {
    if (Is(name, "dgnFileName")) return LinkResult::Value(QString::fromStdString(c_.session.Document().path));
    return NoMember();
  }
  LinkResult DoCall(const QString& name, const VariantList& args) override {
    if (Is(name, "SendKeyIn") || Is(name, "SendCommand")) {
      // SendKeyIn runs the key-in before it returns; SendCommand only queues it.
      if (args.isEmpty()) return BadArgs();
      // The carriage return enters the key-in on the command line, as pressing Enter would.
      const std::string keys = args[0].ToString().toStdString() + "\r";
      if (Is(name, "SendKeyIn")) c_.session.Type(keys);
      else TypeLater(c_.session, keys);
      return LinkResult::Value();
    }
    if (Is(name, "StartDefaultCommand")) return LinkResult::Value();
    return NoMember();
  }
};

// The open drawings by 0-based index; Open adds one and makes it active.
class SimDocuments : public SimObject {
 public:
  using SimObject::SimObject;

 protected:
  // Count is the number of open drawings; Item read as a property takes the same path as the
  // method.
  LinkResult DoGet(const QString& name, const VariantList& args) override {
    if (Is(name, "Count")) return LinkResult::Value(static_cast<qint64>(c_.session.DocumentIds().size()));
    if (Is(name, "Item")) return DoCall(name, args);
    return NoMember();
  }
  LinkResult DoCall(const QString& name, const VariantList& args) override {
    CadSession& s = c_.session;
    if (Is(name, "Item")) {
      const std::vector<int> ids = s.DocumentIds();
      if (args.size() != 1) return BadArgs();
      // A number selects by 0-based position, and anything else by file name without its folder,
      // compared without case, so "PLAN.DXF" finds a drawing opened from maps/plan.dxf.
      if (args[0].IsNumber()) {
        const qint64 index = args[0].ToInteger(-1);
        if (index < 0 || index >= static_cast<qint64>(ids.size())) return Failed(QStringLiteral("Index out of range."));
        return LinkResult::Value(Reference(std::make_shared<SimDocument>(c_, ids[index])));
      }
      // by name, as "plan.dxf"
      for (int id : ids) {
        const Drawing* d = s.DocumentById(id);
        if (QFileInfo(QString::fromStdString(d->path)).fileName().compare(args[0].ToString(), Qt::CaseInsensitive) == 0) {
          return LinkResult::Value(Reference(std::make_shared<SimDocument>(c_, id)));
        }
      }
      return Failed(QStringLiteral("No such document."));
    }
    if (Is(name, "Open")) {
      if (args.isEmpty()) return BadArgs();
      std::string error;
      if (!s.OpenDocument(args[0].ToString().toStdString(), &error)) return Failed(QString::fromStdString(error));
      // Opening makes the new drawing active, so the reference is built from ActiveId.
      return LinkResult::Value(Reference(std::make_shared<SimDocument>(c_, s.ActiveId())));
    }
    return NoMember();
  }
};

class SimApplication : public SimObject {
 public:
  using SimObject::SimObject;

 protected:
  LinkResult DoGet(const QString& name, const VariantList& args) override {
    const SimPlatform& p = c_.platform;
    // On platform code 2 the MicroStation members are tried first and win over every name below.
    if (p.code == 2)
      if (auto member = MicroStationApplicationGet(c_, name, args)) return *member;
    if (Is(name, "Name")) return LinkResult::Value(QString::fromStdString(p.product));
    if (Is(name, "Version"))
      return LinkResult::Value(c_.behaviour.version.isEmpty() ? QString::fromStdString(p.version) : c_.behaviour.version);
    if (Is(name, "Caption")) return LinkResult::Value(QString::fromStdString(p.titlePrefix));
    if (Is(name, "FullName")) return LinkResult::Value(QCoreApplication::applicationFilePath());
    if (Is(name, "Path")) return LinkResult::Value(QCoreApplication::applicationDirPath());
    if (Is(name, "Visible")) return LinkResult::Value(true);
    // ActiveDocument works on every platform, ActiveDrawing only on code 31 and ActiveDesignFile
    // only on codes 1 and 2.
    if (Is(name, "ActiveDocument") || (Is(name, "ActiveDrawing") && p.code == 31) ||
        (Is(name, "ActiveDesignFile") && (p.code == 1 || p.code == 2))) {
      return LinkResult::Value(Reference(std::make_shared<SimDocument>(c_, c_.session.ActiveId())));
    }
    if (Is(name, "Documents")) return LinkResult::Value(Reference(std::make_shared<SimDocuments>(c_)));
    // Platform members come after the generic names above, so they cannot override those.
    if (auto other = PlatformApplicationGet(c_, name, {})) return *other;
    if (Is(name, "ProgramVersion") && p.code == 41) return LinkResult::Value(QString::fromStdString(p.version));
    if (p.code == 1 || p.code == 2) {
      // An untitled drawing counts as no active design file.
      if (Is(name, "HasActiveDesignFile")) return LinkResult::Value(!c_.session.Document().path.empty());
      // All three names are served by the same key-in object.
      if (Is(name, "CadInputQueue") || Is(name, "MbeDgnInfo") || Is(name, "CommandState")) {
        return LinkResult::Value(Reference(std::make_shared<SimKeyins>(c_)));
      }
    }
    return NoMember();
  }
  LinkResult DoCall(const QString& name, const VariantList& args) override {
    CadSession& s = c_.session;
    if (c_.platform.code == 2)
      if (auto member = MicroStationApplicationCall(c_, name, args)) return *member;
    if (Is(name, "ZoomCenter")) {
      const auto p = args.size() == 2 ? PointOf(args[0]) : std::nullopt;
      if (!p || !args[1].IsNumber() || args[1].ToDouble() <= 0) return BadArgs();
      // The view's centre becomes the point and its third value the given height, which must be
      // positive.
      s.View() = {p->x, p->y, args[1].ToDouble()};
    } else if (Is(name, "ZoomWindow")) {
      const auto a = args.size() == 2 ? PointOf(args[0]) : std::nullopt;
      const auto b = args.size() == 2 ? PointOf(args[1]) : std::nullopt;
      if (!a || !b) return BadArgs();
      // The centre is the corners' midpoint; the height is the larger of the window's height and
      // three quarters of its width, at least 1e-6. Corners (0,0) and (40,10) give centre (20,5)
      // and height 30.
      s.View() = {(a->x + b->x) / 2, (a->y + b->y) / 2,
                  std::max({std::abs(a->y - b->y), std::abs(a->x - b->x) * 0.75, 1e-6})};
    } else if (Is(name, "ZoomExtents")) {
      // Played as the ZOOM command with its Extents option.
      s.RunCommand({MakeStr("_ZOOM"), MakeStr("_E")});
    } else if (Is(name, "RunMacro")) {
      if (args.size() != 1) return BadArgs();
      // The call fails when the session has no link macro of that name.
      if (!s.RunLinkMacro(args[0].ToString().toStdString())) return Failed(QStringLiteral("Macro not found."));
    } else if ((Is(name, "MbeSendCommand") && c_.platform.code == 1) ||
               (Is(name, "RunCommand") && c_.platform.code == 21)) {
      if (args.size() != 1) return BadArgs();
      // Only platform code 1 gets a carriage return appended; code 21 types the text as given.
      s.Type(args[0].ToString().toStdString() + (c_.platform.code == 1 ? "\r" : ""));
    } else if (Is(name, "OpenDesignFile") && (c_.platform.code == 1 || c_.platform.code == 2)) {
      if (args.isEmpty()) return BadArgs();
      std::string error;
      if (!s.OpenDrawing(args[0].ToString().toStdString(), &error)) return Failed(QString::fromStdString(error));
    } else if (Is(name, "LoadDVB") || Is(name, "UnloadDVB") || Is(name, "LoadZVB") ||
               Is(name, "UnloadZVB") || Is(name, "LoadVBI") || Is(name, "UnloadVBI")) {
      // The link's VBA projects are played by name: loading them is a no-op.
    } else if (Is(name, "Quit")) {
      // quit is an optional hook; without one, Quit still succeeds and does nothing else.
      if (c_.quit) c_.quit();
    } else {
      return NoMember();
    }
    // Every successful call, the no-op project loads included, fires the changed hook.
    if (s.changed) s.changed();
    return LinkResult::Value();
  }
};

}  // namespace

// The program is busy for busySeconds after the context's start time, so with 2 seconds, calls in
// the first 2000 ms are refused. After that it is busy only while waitingForUser reports true.
bool SimContext::Busy() const {
  if (behaviour.busySeconds > 0 && started.isValid() &&
      static_cast<double>(started.elapsed()) < behaviour.busySeconds * 1000) {
    return true;
  }
  return waitingForUser && waitingForUser();
}

std::shared_ptr<ServedObject> SimProgram::Application() {
  return std::make_shared<SimApplication>(context_);
}

// A busy program gets a Busy error and none of the text is typed.
void SimProgram::Execute(const QString&, const QString& text, bool wait, ExecuteReply reply) {
  if (context_.Busy()) {
    reply(LinkResult::Error(LinkError::Busy, QStringLiteral("The program is busy.")));
    return;
  }
  // MicroStation's "keyin" topic takes whole key-ins; AutoCAD's takes keys.
  std::string keys = text.toStdString();
  // Codes 1 and 2 take whole key-ins, so a carriage return is added to enter them.
  if (context_.platform.code == 1 || context_.platform.code == 2) keys += "\r";
  // With wait, the keys are typed before the reply is sent; otherwise they are queued and typed
  // after it.
  if (wait) {
    context_.session.Type(keys);
  } else {
    TypeLater(context_.session, keys);
  }
  reply(LinkResult::Value());
}

}  // namespace cadsim
