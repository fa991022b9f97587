// The CAD builtins: entities, selection sets, interactive input, commands and
// system variables.
#include <algorithm>
#include <cmath>

#include "LispInterpreter.h"

namespace cadsim {
namespace {

using Args = std::vector<Lv>;
using Symbols = std::unordered_map<std::string, Lv>;

// Shared argument-count check for the builtins; it throws LispError when the count is out of
// range.
void Need(const Args& a, std::size_t least, std::size_t most) {
  if (a.size() < least) throw LispError("too few arguments");
  if (a.size() > most) throw LispError("too many arguments");
}

// An entity name carries its handle in text. Anything else, nil included, is a type error.
const std::string& Handle(const Lv& v) {
  if (!v || v->kind != LispKind::Ename) throw LispError("bad argument type: lentityp " + ToText(v, true));
  return v->text;
}

// The handles sit behind a shared pointer, so copies of the value share one list and SSADD can add
// to it in place.
Lv NewPickSet(std::vector<std::string> handles) {
  auto v = std::make_shared<LispValue>();
  v->kind = LispKind::PickSet;
  v->handles = std::make_shared<std::vector<std::string>>(std::move(handles));
  return v;
}

// Accepts a list of two or three numbers, and a 2D point gets z 0. Example: (1 2) gives (1,2,0),
// while (1 2 3 4) and (1 "a") give nullopt.
std::optional<Point3> PointOf(const Lv& v) {
  if (!v || v->kind != LispKind::Cons) return std::nullopt;
  const auto items = ListItems(v);
  if (items.size() < 2 || items.size() > 3) return std::nullopt;
  for (const Lv& i : items) if (!IsNumber(i)) return std::nullopt;
  return Point3{NumberOf(items[0], ""), NumberOf(items[1], ""), items.size() > 2 ? NumberOf(items[2], "") : 0};
}

Lv Pair(int code, Lv value) { return Cons(MakeInt(code), std::move(value)); }
Lv PointGroup(int code, const Vertex& v) { return Cons(MakeInt(code), MakePoint(v.x, v.y, v.z)); }

const char* Cancelled = "Function cancelled";

// A host that returns no point counts as a cancel and throws.
Lv PointResult(const std::optional<Point3>& p) {
  if (!p) throw LispError(Cancelled);
  return MakePoint(p->x, p->y, p->z);
}

}  // namespace

// Builds an association list. It starts with -1 (name), 0 (type) and 5 (handle), then adds layer,
// linetype and colour except on SEQEND; linetype is left out when empty and colour when 256.
// Type-specific groups follow, then the 210 extrusion (0 0 1) on all records but SEQEND and
// VERTEX, and the -3 extended data only when it is asked for and present.
Lv EntityList(const Drawing& drawing, const Entity& e, bool withXdata) {
  (void)drawing;
  std::vector<Lv> g;
  g.push_back(Pair(-1, MakeEname(e.handle)));
  g.push_back(Pair(0, MakeStr(e.type)));
  g.push_back(Pair(5, MakeStr(e.handle)));
  if (e.type != "SEQEND") {
    g.push_back(Pair(8, MakeStr(e.layer)));
    if (!e.linetype.empty()) g.push_back(Pair(6, MakeStr(e.linetype)));
    if (e.color != 256) g.push_back(Pair(62, MakeInt(e.color)));
  }
  const Vertex first = e.points.empty() ? Vertex{} : e.points[0];
  if (e.type == "LINE") {
    g.push_back(PointGroup(10, first));
    g.push_back(PointGroup(11, e.points.size() > 1 ? e.points[1] : Vertex{}));
  } else if (e.type == "LWPOLYLINE") {
    // Each vertex is a 2D 10 group followed by zero widths and its bulge, and 38 takes the first
    // vertex's z. ModifyEntity relies on this order to pair each 42 with the 10 before it.
    g.push_back(Pair(90, MakeInt(static_cast<long long>(e.points.size()))));
    g.push_back(Pair(70, MakeInt(e.closed ? 1 : 0)));
    g.push_back(Pair(38, MakeReal(first.z)));
    for (const Vertex& v : e.points) {
      g.push_back(Cons(MakeInt(10), MakePoint2(v.x, v.y)));
      g.push_back(Pair(40, MakeReal(0)));
      g.push_back(Pair(41, MakeReal(0)));
      g.push_back(Pair(42, MakeReal(v.bulge)));
    }
  } else if (e.type == "POLYLINE") {
    // A POLYLINE parent reports a zero point and the 66 flag; its vertices are separate VERTEX
    // records reached through ENTNEXT.
    g.push_back(Pair(66, MakeInt(1)));
    g.push_back(PointGroup(10, Vertex{}));
    g.push_back(Pair(70, MakeInt(e.closed ? 1 : 0)));
  } else if (e.type == "VERTEX") {
    g.push_back(PointGroup(10, first));
    g.push_back(Pair(42, MakeReal(first.bulge)));
    g.push_back(Pair(70, MakeInt(0)));
  } else if (e.type == "CIRCLE" || e.type == "ARC") {
    g.push_back(PointGroup(10, first));
    g.push_back(Pair(40, MakeReal(e.radius)));
    if (e.type == "ARC") {
      // Angles are reported in radians, as stored.
      g.push_back(Pair(50, MakeReal(e.startAngle)));
      g.push_back(Pair(51, MakeReal(e.endAngle)));
    }
  } else if (e.type == "TEXT" || e.type == "ATTRIB") {
    g.push_back(PointGroup(10, first));
    g.push_back(Pair(40, MakeReal(e.height)));
    g.push_back(Pair(1, MakeStr(e.text)));
    if (e.type == "ATTRIB") g.push_back(Pair(2, MakeStr(e.name)));
    g.push_back(Pair(50, MakeReal(e.rotation)));
    g.push_back(Pair(41, MakeReal(e.widthFactor)));
    g.push_back(Pair(72, MakeInt(e.hJust)));
    g.push_back(PointGroup(11, e.points.size() > 1 ? e.points[1] : Vertex{}));
    // ATTRIB reports vertical justification under 74 and TEXT under 73; ModifyEntity accepts
    // either code.
    g.push_back(Pair(e.type == "ATTRIB" ? 74 : 73, MakeInt(e.vJust)));
  } else if (e.type == "MTEXT") {
    g.push_back(PointGroup(10, first));
    g.push_back(Pair(40, MakeReal(e.height)));
    g.push_back(Pair(71, MakeInt(e.hJust)));
    g.push_back(Pair(1, MakeStr(e.text)));
    g.push_back(Pair(50, MakeReal(e.rotation)));
  } else if (e.type == "INSERT") {
    if (e.hasAttributes) g.push_back(Pair(66, MakeInt(1)));
    g.push_back(Pair(2, MakeStr(e.name)));
    g.push_back(PointGroup(10, first));
    g.push_back(Pair(41, MakeReal(e.scaleX)));
    g.push_back(Pair(42, MakeReal(e.scaleY)));
    g.push_back(Pair(43, MakeReal(e.scaleZ)));
    g.push_back(Pair(50, MakeReal(e.rotation)));
  } else if (e.type == "POINT") {
    g.push_back(PointGroup(10, first));
  } else if (e.type == "IMAGE") {
    g.push_back(PointGroup(10, first));
    if (e.points.size() >= 3) {
      g.push_back(PointGroup(11, e.points[1]));
      g.push_back(PointGroup(12, e.points[2]));
    }
    g.push_back(Cons(MakeInt(13), MakePoint2(e.imageWidth, e.imageHeight)));
  }
  if (e.type != "SEQEND" && e.type != "VERTEX") {
    g.push_back(Cons(MakeInt(210), MakePoint(0, 0, 1)));
  }
  if (withXdata && !e.xdataApp.empty()) {
    std::vector<Lv> app{MakeStr(e.xdataApp)};
    for (const std::string& t : e.xdataTexts) app.push_back(Pair(1000, MakeStr(t)));
    // The extended data takes the shape (-3 (app (1000 . text) ...)).
    g.push_back(Cons(MakeInt(-3), MakeList({MakeList(app)})));
  }
  return MakeList(g);
}

// Applies the groups to a copy of the record named by the -1 group and writes the copy back only
// after every group has been read, so a bad group throws without changing the drawing. Returns
// false when there is no entity name or no record has it. Groups that the record type does not use
// are ignored.
bool ModifyEntity(Drawing& drawing, const Lv& list) {
  Lv nameGroup;
  const auto groups = ListItems(list);
  for (const Lv& g : groups) {
    // When several -1 groups are present, the last one wins.
    if (g && g->kind == LispKind::Cons && g->car && g->car->kind == LispKind::Int && g->car->integer == -1) nameGroup = g->cdr;
  }
  if (!nameGroup || nameGroup->kind != LispKind::Ename) return false;
  Entity* e = drawing.Find(nameGroup->text);
  if (!e) return false;
  Entity changed = *e;
  // Counts LWPOLYLINE 10 groups, so each one sets the next vertex in turn and a following 42 sets
  // the bulge of the vertex just set.
  std::size_t vertex = 0;
  for (const Lv& g : groups) {
    if (!g || g->kind != LispKind::Cons || !g->car || g->car->kind != LispKind::Int) continue;
    const long long code = g->car->integer;
    const Lv& v = g->cdr;
    auto real = [&]() { return NumberOf(v, "entmod"); };
    auto text = [&]() -> std::string {
      if (!v || v->kind != LispKind::Str) throw LispError("bad DXF group: " + ToText(g, true));
      return v->text;
    };
    auto point = [&]() {
      auto p = PointOf(v);
      if (!p) throw LispError("bad DXF group: " + ToText(g, true));
      return Vertex{p->x, p->y, p->z, 0};
    };
    auto setPoint = [&](std::size_t index) {
      Vertex p = point();
      if (changed.points.size() <= index) changed.points.resize(index + 1);
      // A 2D point on an LWPOLYLINE keeps the vertex's existing z, and every point keeps its
      // existing bulge. A slot added by resize starts with zero fields.
      if (changed.type == "LWPOLYLINE" && v && ListItems(v).size() == 2) p.z = changed.points[index].z;
      p.bulge = changed.points[index].bulge;
      changed.points[index] = p;
    };
    switch (code) {
      case 1: changed.text = text(); break;
      case 2: changed.name = text(); break;
      case 6: changed.linetype = text(); break;
      case 8: changed.layer = text(); break;
      // The number is truncated toward zero, so 1.9 sets colour 1.
      case 62: changed.color = static_cast<int>(real()); break;
      case 10:
        if (changed.type == "LWPOLYLINE") {
          setPoint(vertex++);
        } else if (changed.type != "POLYLINE") {
          setPoint(0);
        }
        break;
      case 11:
        if (changed.type == "LINE" || changed.type == "TEXT" || changed.type == "ATTRIB" || changed.type == "IMAGE") setPoint(1);
        break;
      case 12:
        if (changed.type == "IMAGE") setPoint(2);
        break;
      case 40:
        if (changed.type == "CIRCLE" || changed.type == "ARC") changed.radius = real();
        else if (changed.type != "LWPOLYLINE") changed.height = real();
        break;
      case 41:
        if (changed.type == "INSERT") changed.scaleX = real();
        else if (changed.type != "LWPOLYLINE") changed.widthFactor = real();
        break;
      case 42:
        if (changed.type == "INSERT") changed.scaleY = real();
        else if (changed.type == "LWPOLYLINE" && vertex > 0 && vertex <= changed.points.size()) changed.points[vertex - 1].bulge = real();
        else if (changed.type == "VERTEX" && !changed.points.empty()) changed.points[0].bulge = real();
        break;
      case 43:
        if (changed.type == "INSERT") changed.scaleZ = real();
        break;
      case 50:
        if (changed.type == "ARC") changed.startAngle = real();
        else changed.rotation = real();
        break;
      case 51:
        if (changed.type == "ARC") changed.endAngle = real();
        break;
      case 70:
        // Only bit 1 counts: (70 . 129) closes the polyline and (70 . 128) opens it.
        if (changed.type == "LWPOLYLINE" || changed.type == "POLYLINE") changed.closed = (static_cast<long long>(real()) & 1) != 0;
        break;
      case 71:
        if (changed.type == "MTEXT") changed.hJust = static_cast<int>(real());
        break;
      case 72: changed.hJust = static_cast<int>(real()); break;
      case 73:
      case 74: changed.vJust = static_cast<int>(real()); break;
      default: break;
    }
  }
  // If fewer 10 groups than stored vertices are given, the polyline is trimmed to that many; with
  // no 10 groups the vertices are kept. Example: 4 stored and 3 given leave 3.
  if (changed.type == "LWPOLYLINE" && vertex > 0 && vertex < changed.points.size()) changed.points.resize(vertex);
  *e = std::move(changed);
  drawing.modified = true;
  return true;
}

void InstallCadFunctions(Symbols& s) {
  DefineSubr(s, "GETPOINT", [](LispInterpreter& l, const Args& a) {
    // The arguments may come in either order: a string is the prompt and a point is the base. A
    // later argument of the same kind replaces an earlier one.
    Need(a, 0, 2);
    std::optional<Point3> base;
    std::string prompt;
    for (const Lv& v : a) {
      if (v && v->kind == LispKind::Str) prompt = v->text;
      else if (auto p = PointOf(v)) base = p;
    }
    return PointResult(l.Host().GetPoint(prompt, base));
  });
  DefineSubr(s, "GETCORNER", [](LispInterpreter& l, const Args& a) {
    Need(a, 1, 2);
    const auto base = PointOf(a[0]);
    if (!base) throw LispError("bad argument type: 2D/3D point: " + ToText(a[0], true));
    const std::string prompt = a.size() > 1 && a[1] && a[1]->kind == LispKind::Str ? a[1]->text : "";
    return PointResult(l.Host().GetCorner(*base, prompt));
  });
  DefineSubr(s, "ENTSEL", [](LispInterpreter& l, const Args& a) -> Lv {
    Need(a, 0, 1);
    const std::string prompt = !a.empty() && a[0] && a[0]->kind == LispKind::Str ? a[0]->text : "\nSelect object: ";
    const auto picked = l.Host().PickEntity(prompt);
    // Returns nil when nothing is picked; otherwise returns (ename point) with the picked point.
    if (!picked) return nullptr;
    const Point3& p = picked->second;
    return MakeList({MakeEname(picked->first), MakePoint(p.x, p.y, p.z)});
  });
  DefineSubr(s, "SSGET", [](LispInterpreter& l, const Args& a) -> Lv {
    // Only mode X is supported, in either case and with optional leading underscores, and it
    // collects every main entity. Without a mode string, the host's interactive selection is used.
    // An empty result gives nil, never an empty set.
    Need(a, 0, 4);
    std::vector<std::string> handles;
    if (!a.empty() && a[0] && a[0]->kind == LispKind::Str) {
      std::string mode = a[0]->text;
      // "_X" becomes "X". A string made only of underscores becomes empty, because npos erases to
      // the end.
      mode.erase(0, mode.find_first_not_of("_"));
      if (mode != "X" && mode != "x") throw LispError("ssget mode not supported: " + a[0]->text);
      const Drawing& d = l.Host().Document();
      for (int index : d.MainEntities()) handles.push_back(d.entities[index].handle);
    } else {
      auto chosen = l.Host().SelectEntities();
      if (!chosen) return nullptr;
      handles = *chosen;
    }
    return handles.empty() ? nullptr : NewPickSet(std::move(handles));
  });
  DefineSubr(s, "SSADD", [](LispInterpreter&, const Args& a) -> Lv {
    // No argument or nil gives a new empty set, and a single name gives a one-member set. Given a
    // set as well, the name is added in place unless it is already present, and that same set is
    // returned, so every holder of it sees the change.
    Need(a, 0, 2);
    if (a.empty() || !a[0]) return NewPickSet({});
    const std::string& handle = Handle(a[0]);
    if (a.size() < 2 || !a[1]) return NewPickSet({handle});
    if (a[1]->kind != LispKind::PickSet) throw LispError("bad argument type: lselsetp " + ToText(a[1], true));
    auto& set = *a[1]->handles;
    if (std::find(set.begin(), set.end(), handle) == set.end()) set.push_back(handle);
    return a[1];
  });
  DefineSubr(s, "SSLENGTH", [](LispInterpreter&, const Args& a) {
    Need(a, 1, 1);
    if (!a[0] || a[0]->kind != LispKind::PickSet) throw LispError("bad argument type: lselsetp " + ToText(a[0], true));
    return MakeInt(static_cast<long long>(a[0]->handles->size()));
  });
  DefineSubr(s, "SSNAME", [](LispInterpreter&, const Args& a) -> Lv {
    Need(a, 2, 2);
    if (!a[0] || a[0]->kind != LispKind::PickSet) throw LispError("bad argument type: lselsetp " + ToText(a[0], true));
    // The index is truncated, and a negative or out-of-range index gives nil. Example: for a set
    // of 3, index 2.7 gives the third handle.
    const double index = NumberOf(a[1], "ssname");
    if (index < 0 || index >= static_cast<double>(a[0]->handles->size())) return nullptr;
    return MakeEname((*a[0]->handles)[static_cast<std::size_t>(index)]);
  });
  DefineSubr(s, "HANDENT", [](LispInterpreter& l, const Args& a) -> Lv {
    Need(a, 1, 1);
    if (!a[0] || a[0]->kind != LispKind::Str) throw LispError("bad argument type: stringp " + ToText(a[0], true));
    std::string handle = a[0]->text;
    // Handles are generated in uppercase, so "1a3" finds the record whose handle is "1A3".
    for (char& c : handle) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return l.Host().Document().Find(handle) ? MakeEname(handle) : nullptr;
  });
  DefineSubr(s, "ENTGET", [](LispInterpreter& l, const Args& a) -> Lv {
    Need(a, 1, 2);
    Drawing& d = l.Host().Document();
    const Entity* e = d.Find(Handle(a[0]));
    // Any non-nil second argument asks for extended data.
    return e ? EntityList(d, *e, a.size() > 1 && a[1]) : nullptr;
  });
  DefineSubr(s, "ENTMOD", [](LispInterpreter& l, const Args& a) -> Lv {
    Need(a, 1, 1);
    return ModifyEntity(l.Host().Document(), a[0]) ? a[0] : nullptr;
  });
  // There is nothing to refresh, so the argument is returned as it is.
  DefineSubr(s, "ENTUPD", [](LispInterpreter&, const Args& a) { Need(a, 1, 1); return a[0]; });
  DefineSubr(s, "ENTDEL", [](LispInterpreter& l, const Args& a) -> Lv {
    Need(a, 1, 1);
    // Erase refuses sub-records, so deleting a VERTEX, ATTRIB or SEQEND gives nil.
    return l.Host().Document().Erase(Handle(a[0])) ? a[0] : nullptr;
  });
  // Walks the raw record list, so unlike SSGET it also visits VERTEX, ATTRIB and SEQEND records.
  // With no argument it starts at the first record, and past the last record it returns nil.
  DefineSubr(s, "ENTNEXT", [](LispInterpreter& l, const Args& a) -> Lv {
    Need(a, 0, 1);
    const Drawing& d = l.Host().Document();
    int next = 0;
    if (!a.empty() && a[0]) {
      const int index = d.IndexOf(Handle(a[0]));
      if (index < 0) return nullptr;
      next = index + 1;
    }
    return next < static_cast<int>(d.entities.size()) ? MakeEname(d.entities[next].handle) : nullptr;
  });
  DefineSubr(s, "ENTLAST", [](LispInterpreter& l, const Args& a) -> Lv {
    Need(a, 0, 0);
    const Drawing& d = l.Host().Document();
    // Returns the last main record, skipping trailing sub-records such as a SEQEND.
    const auto main = d.MainEntities();
    return main.empty() ? nullptr : MakeEname(d.entities[main.back()].handle);
  });
  DefineSubr(s, "COMMAND", [](LispInterpreter& l, const Args& a) -> Lv {
    l.Host().Command(a);
    return nullptr;
  });
  // VL-CMDF is bound to the same builtin value as COMMAND.
  s["VL-CMDF"] = s["COMMAND"];
  DefineSubr(s, "GETVAR", [](LispInterpreter& l, const Args& a) {
    Need(a, 1, 1);
    if (!a[0] || a[0]->kind != LispKind::Str) throw LispError("bad argument type: stringp " + ToText(a[0], true));
    return l.Host().GetVar(a[0]->text);
  });
  DefineSubr(s, "SETVAR", [](LispInterpreter& l, const Args& a) {
    Need(a, 2, 2);
    if (!a[0] || a[0]->kind != LispKind::Str) throw LispError("bad argument type: stringp " + ToText(a[0], true));
    // A rejected setting throws instead of returning nil.
    if (!l.Host().SetVar(a[0]->text, a[1])) throw LispError("AutoCAD variable setting rejected: " + ToText(a[0], true) + " " + ToText(a[1], true));
    return a[1];
  });
}

}  // namespace cadsim
