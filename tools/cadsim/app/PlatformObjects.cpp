/*
 * Answers the document and application members that TurboCAD, DesignCAD and CorelDRAW add,
 * choosing by the context's platform code and building small served objects each time they are
 * read. Most of these objects are Member instances with up to three handler functions (get, call,
 * set). A handler that returns nothing hands the name on to ServedObject's default, and the shared
 * busy and failing-member refusal runs before any handler. Members that move the view write the
 * session's view centre through Centre. DesignCAD's prompt, command point and silent flag live in
 * one function-local static, so SetCommandPoint must come before Zoom.
 */
#include "PlatformObjects.h"

#include <algorithm>

#include "OtherCadEntities.h"
#include "RasterObjects.h"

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

// Platform codes compared against c.platform.code, from among the codes main accepts for
// --platform.
constexpr int kTurboCad = 31;
constexpr int kDesignCad = 41;
constexpr int kCorelDraw = 60;
// TurboCAD's view coordinates are world coordinates less this origin.
constexpr double kTurboViewOriginX = 1000;
constexpr double kTurboViewOriginY = 2000;
// The window shows 4 units across for every 3 up and down (SCREENSIZE 800 x 600).
constexpr double kAspect = 4.0 / 3.0;
// Prompts that TurboCAD's and CorelDRAW's picks pass to GetPoint for the first point and to
// GetCorner for the second.
const char kPickPrompt[] = "\nSpecify point: ";
const char kCornerPrompt[] = "\nSpecify opposite corner: ";

// Compares a member name against a literal with the link's SameName rule.
bool Is(const QString& name, const char* member) { return SameName(name, QLatin1String(member)); }
LinkResult BadArgs() { return LinkResult::Error(LinkError::BadArgs, QStringLiteral("Invalid argument.")); }
LinkResult Failed(const QString& message) { return LinkResult::Error(LinkError::Failed, message); }

// The refusals every object of the simulator shares: busy, or a member told to fail.
std::optional<LinkResult> Refused(const SimContext& c, const QString& name) {
  // Busy is checked first, so a busy program reports Busy even for a member that is listed to
  // fail.
  if (c.Busy()) return LinkResult::Error(LinkError::Busy, QStringLiteral("The program is busy."));
  // A member named in failingMembers fails on get, call and set alike, because each of Member's
  // three entry points asks here first.
  for (const QString& failing : c.behaviour.failingMembers)
    if (SameName(failing, name)) return Failed(QStringLiteral("Simulated failure of ") + name);
  return std::nullopt;
}

// True when at least count arguments exist and the first count of them are numbers; later
// arguments are not checked, so ViewToWorld's six arguments need only the first three to be
// numbers.
bool Numbers(const VariantList& args, qsizetype count) {
  if (args.size() < count) return false;
  for (qsizetype i = 0; i < count; ++i)
    if (!args[i].IsNumber()) return false;
  return true;
}

// Changes the centre only and leaves the height alone, then redraws through the session's changed
// callback when one is set; every member here that moves the view goes through this.
void Centre(SimContext& c, double x, double y) {
  c.session.View().centreX = x;
  c.session.View().centreY = y;
  if (c.session.changed) c.session.changed();
}

// One object whose members are handled by a function per kind of access.
class Member : public ServedObject {
 public:
  using Getter = std::function<std::optional<LinkResult>(const QString&, const VariantList&)>;
  using Setter = std::function<std::optional<LinkResult>(const QString&, const Variant&)>;
  // An empty handler sends every access of that kind straight to ServedObject's default; set may
  // be left out entirely.
  Member(SimContext& c, Getter get, Getter call, Setter set = {})
      : c_(c), get_(std::move(get)), call_(std::move(call)), set_(std::move(set)) {}
  LinkResult Get(const QString& name, const VariantList& args) override {
    // A handler that returns nullopt means the name is not its own, and the name falls through to
    // the base class.
    if (auto refused = Refused(c_, name)) return *refused;
    if (get_)
      if (auto r = get_(name, args)) return *r;
    return ServedObject::Get(name, args);
  }
  LinkResult Call(const QString& name, const VariantList& args) override {
    if (auto refused = Refused(c_, name)) return *refused;
    if (call_)
      if (auto r = call_(name, args)) return *r;
    return ServedObject::Call(name, args);
  }
  LinkResult Set(const QString& name, const Variant& value, const VariantList& args) override {
    if (auto refused = Refused(c_, name)) return *refused;
    if (set_)
      if (auto r = set_(name, value)) return *r;
    return ServedObject::Set(name, value, args);
  }

 private:
  SimContext& c_;
  Getter get_, call_;
  Setter set_;
};

// TurboCAD: the active view with its extent in view coordinates.
std::shared_ptr<ServedObject> TurboCadView(SimContext& c) {
  // Width comes from the height and the fixed 4:3 aspect, e.g. height 30 gives width 40.
  auto width = [&c] { return c.session.View().height * kAspect; };
  auto get = [&c, width](const QString& name, const VariantList&) -> std::optional<LinkResult> {
    const ViewState& v = c.session.View();
    if (Is(name, "ViewWidth")) return LinkResult::Value(width());
    if (Is(name, "ViewHeight")) return LinkResult::Value(v.height);
    // Left edge in view coordinates: centreX 1020 with width 40 gives 1020 - 20 - 1000 = 0.
    if (Is(name, "ViewLeft")) return LinkResult::Value(v.centreX - width() / 2 - kTurboViewOriginX);
    // Top edge: centreY 2015 with height 30 gives 2015 + 15 - 2000 = 30.
    if (Is(name, "ViewTop")) return LinkResult::Value(v.centreY + v.height / 2 - kTurboViewOriginY);
    return std::nullopt;
  };
  auto call = [](const QString& name, const VariantList& args) -> std::optional<LinkResult> {
    const bool toWorld = Is(name, "ViewToWorld");
    if (!toWorld && !Is(name, "WorldToView")) return std::nullopt;
    if (args.size() != 6 || !Numbers(args, 3)) return BadArgs();
    // ViewToWorld adds the origin and WorldToView subtracts it, so view (0, 0, 5) becomes world
    // (1000, 2000, 5) and back; z passes through unchanged.
    const double sign = toWorld ? 1 : -1;
    return LinkResult::Value(PointVariant(args[0].ToDouble() + sign * kTurboViewOriginX,
                                          args[1].ToDouble() + sign * kTurboViewOriginY,
                                          args[2].ToDouble()));
  };
  auto set = [&c, width](const QString& name, const Variant& value) -> std::optional<LinkResult> {
    // Only the two edges can be set; any other name falls through to ServedObject::Set.
    if (!Is(name, "ViewLeft") && !Is(name, "ViewTop")) return std::nullopt;
    if (!value.IsNumber()) return BadArgs();
    ViewState& v = c.session.View();
    // Inverts the getter: left 0 with width 40 puts centreX at 0 + 20 + 1000 = 1020, and for
    // ViewTop, top 30 with height 30 puts centreY at 2015; the height, and so the width, stays the
    // same.
    if (Is(name, "ViewLeft")) Centre(c, value.ToDouble() + width() / 2 + kTurboViewOriginX, v.centreY);
    else Centre(c, v.centreX, value.ToDouble() - v.height / 2 + kTurboViewOriginY);
    return LinkResult::Value();
  };
  return std::make_shared<Member>(c, get, call, set);
}

// TurboCAD's PickInteractive: a graphic whose vertices (view coordinates) are
// the point clicked and, unless the user cancels there, the opposite corner.
std::optional<LinkResult> PickInteractive(SimContext& c) {
  CadSession& s = c.session;
  const auto first = s.GetPoint(kPickPrompt, std::nullopt);
  // Cancelling the first pick fails the whole call instead of returning an empty graphic.
  if (!first) return Failed(QStringLiteral("Pick cancelled."));
  std::vector<Point3> points{*first};
  // Cancelling at the corner keeps the graphic with a single vertex, so Count is 1 or 2.
  if (const auto second = s.GetCorner(*first, kCornerPrompt)) points.push_back(*second);
  // The points go into shared storage held by the item handler, so they outlive this call for as
  // long as the list object does.
  auto vertices = std::make_shared<std::vector<Point3>>(points);
  // Each Item read builds a new vertex object that reports world coordinates less the TurboCAD
  // view origin.
  auto vertex = [&c](Point3 p) {
    auto get = [p](const QString& name, const VariantList&) -> std::optional<LinkResult> {
      if (Is(name, "X")) return LinkResult::Value(p.x - kTurboViewOriginX);
      if (Is(name, "Y")) return LinkResult::Value(p.y - kTurboViewOriginY);
      if (Is(name, "Z")) return LinkResult::Value(p.z);
      return std::nullopt;
    };
    return std::make_shared<Member>(c, get, Member::Getter{});
  };
  auto item = [&c, vertices, vertex](const QString& name, const VariantList& args) -> std::optional<LinkResult> {
    if (Is(name, "Count")) return LinkResult::Value(static_cast<qint64>(vertices->size()));
    if (!Is(name, "Item")) return std::nullopt;
    // Items are 0-based; -1 is the fallback given to ToInteger, so an argument that yields no
    // integer is rejected as out of range.
    const qint64 i = args.value(0).ToInteger(-1);
    if (i < 0 || i >= static_cast<qint64>(vertices->size())) return Failed(QStringLiteral("Index out of range."));
    return LinkResult::Value(Reference(vertex((*vertices)[static_cast<std::size_t>(i)])));
  };
  // The same handler serves Get and Call, so Item(i) works both as a property read and as a method
  // call.
  auto list = std::make_shared<Member>(c, item, item);
  auto graphic = [list](const QString& name, const VariantList&) -> std::optional<LinkResult> {
    if (Is(name, "Vertices")) return LinkResult::Value(Reference(list));
    return std::nullopt;
  };
  // The graphic answers only Vertices, and each read returns the same shared list.
  return LinkResult::Value(Reference(std::make_shared<Member>(c, graphic, Member::Getter{})));
}

// DesignCAD's command points: the prompt, points from the user, and the
// command point that the active view's Zoom centres on.
struct DesignCadState {
  // Set by Prompt and used by every later GetUserPoint until it is replaced.
  std::string prompt;
  // Empty until SetCommandPoint is called; Zoom fails while it is empty.
  std::optional<Point3> commandPoint;
  // Backs the document's SilentMode, which PlatformDocumentGet reads and PlatformDocumentSet
  // writes.
  bool silent = false;
};

DesignCadState& DesignCad() {
  // One state for the whole process, reachable only through this function and never reset.
  static DesignCadState state;
  return state;
}

std::shared_ptr<ServedObject> DesignCadPoints(SimContext& c) {
  auto call = [&c](const QString& name, const VariantList& args) -> std::optional<LinkResult> {
    DesignCadState& state = DesignCad();
    if (Is(name, "Prompt")) {
      state.prompt = args.value(0).ToString().toStdString();
      return LinkResult::Value();
    }
    if (Is(name, "GetUserPoint")) {
      // The arguments are counted but not read: two ask for x and y, three for x, y and z.
      if (args.size() != 2 && args.size() != 3) return BadArgs();
      const auto p = c.session.GetPoint(state.prompt, std::nullopt);
      // The reply is [ok, x, y] with z added for three arguments; a cancelled pick gives false
      // followed by zeros.
      VariantList reply{p.has_value(), p ? p->x : 0.0, p ? p->y : 0.0};
      if (args.size() == 3) reply << (p ? p->z : 0.0);
      return LinkResult::Value(reply);
    }
    if (Is(name, "SetCommandPoint")) {
      // Every argument must be a number; z is 0 when only two are given.
      if ((args.size() != 2 && args.size() != 3) || !Numbers(args, args.size())) return BadArgs();
      state.commandPoint = Point3{args[0].ToDouble(), args[1].ToDouble(), args.size() == 3 ? args[2].ToDouble() : 0};
      return LinkResult::Value();
    }
    return std::nullopt;
  };
  return std::make_shared<Member>(c, Member::Getter{}, call);
}

std::shared_ptr<ServedObject> DesignCadView(SimContext& c) {
  auto call = [&c](const QString& name, const VariantList& args) -> std::optional<LinkResult> {
    if (!Is(name, "Zoom")) return std::nullopt;
    // The single argument is counted but not read; Zoom only centres the view on the stored
    // command point.
    if (args.size() != 1) return BadArgs();
    const auto& point = DesignCad().commandPoint;
    if (!point) return Failed(QStringLiteral("No command point."));
    Centre(c, point->x, point->y);
    return LinkResult::Value();
  };
  return std::make_shared<Member>(c, Member::Getter{}, call);
}

// CorelDRAW: the active window's view, centred by SetViewPoint.
std::shared_ptr<ServedObject> CorelWindow(SimContext& c) {
  auto viewCall = [&c](const QString& name, const VariantList& args) -> std::optional<LinkResult> {
    if (!Is(name, "SetViewPoint")) return std::nullopt;
    // Both arguments must be numbers, and they become the new centre as given, without any origin
    // shift.
    if (args.size() != 2 || !Numbers(args, 2)) return BadArgs();
    Centre(c, args[0].ToDouble(), args[1].ToDouble());
    return LinkResult::Value();
  };
  // Each CorelWindow builds one view, so repeated ActiveView reads on the same window return the
  // same object.
  auto view = std::make_shared<Member>(c, Member::Getter{}, viewCall);
  auto get = [view](const QString& name, const VariantList&) -> std::optional<LinkResult> {
    if (Is(name, "ActiveView")) return LinkResult::Value(Reference(view));
    return std::nullopt;
  };
  return std::make_shared<Member>(c, get, Member::Getter{});
}

}  // namespace

std::optional<LinkResult> PlatformDocumentGet(SimContext& c, const QString& name, const VariantList&) {
  const int code = c.platform.code;
  // Entity members are tried before the view members, so any name that OtherCadDocumentGet answers
  // is settled there whatever the platform code.
  if (auto entities = OtherCadDocumentGet(c, name)) return entities;
  if (code == kTurboCad && Is(name, "ActiveView")) return LinkResult::Value(Reference(TurboCadView(c)));
  if (code == kDesignCad) {
    if (Is(name, "CmdPoints")) return LinkResult::Value(Reference(DesignCadPoints(c)));
    if (Is(name, "ActiveView")) return LinkResult::Value(Reference(DesignCadView(c)));
    // Reads the process-wide flag, which is false until it is set.
    if (Is(name, "SilentMode")) return LinkResult::Value(DesignCad().silent);
  }
  return std::nullopt;
}

std::optional<LinkResult> PlatformDocumentSet(SimContext& c, const QString& name, const Variant& value) {
  if (c.platform.code == kDesignCad && Is(name, "SilentMode")) {
    // Any value is accepted and converted with ToBool; nothing here answers BadArgs.
    DesignCad().silent = value.ToBool();
    return LinkResult::Value();
  }
  return std::nullopt;
}

std::optional<LinkResult> PlatformDocumentCall(SimContext& c, const QString& name, const VariantList& args) {
  const int code = c.platform.code;
  CadSession& s = c.session;
  if (code == kTurboCad && Is(name, "PickInteractive")) return PickInteractive(c);
  if (code == kDesignCad && Is(name, "DrawingBoundingBox")) {
    // Four output arguments give a 2D box and six a 3D box, min before max.
    if (args.size() != 4 && args.size() != 6) return BadArgs();
    const auto box = s.Document().AllExtents();
    // AllExtents has no box for an empty drawing, which is reported as a failure.
    if (!box) return Failed(QStringLiteral("The drawing is empty."));
    if (args.size() == 4) return LinkResult::Value(VariantList{box->min.x, box->min.y, box->max.x, box->max.y});
    return LinkResult::Value(
        VariantList{box->min.x, box->min.y, box->min.z, box->max.x, box->max.y, box->max.z});
  }
  if (code == kCorelDraw && Is(name, "GetUserClick")) {
    // True when the user cancelled.
    if (args.size() != 6) return BadArgs();
    // Six arguments are required but none is read; the reply is [cancelled, x, y, 0] in world
    // coordinates.
    const auto p = s.GetPoint(kPickPrompt, std::nullopt);
    return LinkResult::Value(VariantList{!p.has_value(), p ? p->x : 0.0, p ? p->y : 0.0, 0});
  }
  if (code == kCorelDraw && Is(name, "GetUserArea")) {
    if (args.size() != 8) return BadArgs();
    const auto p = s.GetPoint(kPickPrompt, std::nullopt);
    // The corner is asked for only after a first pick; cancelling either pick gives false with
    // zero coordinates.
    const auto q = p ? s.GetCorner(*p, kCornerPrompt) : std::nullopt;
    if (!q) return LinkResult::Value(VariantList{false, 0.0, 0.0, 0.0, 0.0, 0});
    // Both corners are returned as picked, in world coordinates with no origin shift, unlike
    // TurboCAD's picks.
    return LinkResult::Value(VariantList{true, p->x, p->y, q->x, q->y, 0});
  }
  return std::nullopt;
}

std::optional<LinkResult> PlatformApplicationGet(SimContext& c, const QString& name, const VariantList&) {
  // Any other application member goes to the raster manager, which answers only on MicroStation
  // V8.
  if (c.platform.code == kCorelDraw && Is(name, "ActiveWindow"))
    return LinkResult::Value(Reference(CorelWindow(c)));
  return RasterManagerGet(c, name);
}

}  // namespace cadsim
