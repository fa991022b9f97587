// TurboCAD, DesignCAD and CorelDRAW: picks through their object models.
#include "cadlink/CadPicking.h"

#include "cadlink/PickingSupport.h"

namespace velmora::cadlink {

using namespace picking;

namespace {

// CorelScript's clicks are in tenths of a micron from the page's centre.
constexpr double kCorelScriptUnitsPerInch = 250000;
// Passed as the timeout argument of the document's GetUserClick and GetUserArea; the CorelScript
// call gets kCorelScriptClickTimeOut instead.
constexpr int kCorelClickTimeOut = 10;
constexpr int kCorelScriptClickTimeOut = 10000;
constexpr int kCorelCursorShape = 2;

}  // namespace

// Has the user pick a graphic, then converts its first count vertices from view to world
// coordinates. count may be at most 2, the size of points, and a vertex with no world point
// throws.
std::pair<PickedPoint, PickedPoint> CadPicking::TurboCadPoints(int count) {
  Automation& a = Ole();
  const Variant graphic = a.Call(link_.doc, QStringLiteral("PickInteractive"),
                                 {0, 0, 0, 0, 0, 0, 0});
  const Variant vertices = a.Get(graphic, QStringLiteral("Vertices"));
  PickedPoint points[2];
  for (int i = 0; i < count; ++i) {
    const Variant vertex = a.Call(vertices, QStringLiteral("Item"), {i});
    const double vx = Number(a.Get(vertex, QStringLiteral("X")));
    const double vy = Number(a.Get(vertex, QStringLiteral("Y")));
    const double vz = Number(a.Get(vertex, QStringLiteral("Z")));
    const Variant world =
        a.Call(link_.view, QStringLiteral("ViewToWorld"), {vx, vy, vz, 0.0, 0.0, 0.0});
    const auto p = PointOf(world);
    if (!p) throw AutomationError(LinkError::BadArgs, QStringLiteral("no point"));
    points[i] = FromCad(*p);
  }
  return {points[0], points[1]};
}

VariantList CadPicking::DesignCadPointArguments(double x, double y, double z) const {
  // With planar calls set, DesignCAD's point calls take and return two coordinates.
  if (link_.dcadPlanarCalls) return {x, y};
  return {x, y, z};
}

PickedPoint CadPicking::DesignCadPoint(const QString& prompt) {
  Automation& a = Ole();
  const Variant points = a.Get(link_.doc, QStringLiteral("CmdPoints"));
  a.Call(points, QStringLiteral("Prompt"), {prompt});
  const Variant reply =
      a.Call(points, QStringLiteral("GetUserPoint"), DesignCadPointArguments(0.0, 0.0, 0.0));
  // The first output is the success flag; with planar calls, z is 0.
  if (!Out(reply, 0).ToBool()) return {};
  const double x = Number(Out(reply, 1)), y = Number(Out(reply, 2));
  const double z = link_.dcadPlanarCalls ? 0 : Number(Out(reply, 3));
  return FromCad({x, y, z});
}

PickedPoint CadPicking::CorelPoint() {
  Automation& a = Ole();
  Variant reply;
  // If the document's GetUserClick call fails, the pick falls back to CorelScript's GetUserClick.
  if (Guarded([&] {
        reply = a.Call(link_.doc, QStringLiteral("GetUserClick"),
                       {0.0, 0.0, 0, kCorelClickTimeOut, false, kCorelCursorShape});
      })) {
    // True when the user cancelled.
    if (Out(reply, 0).ToBool(true)) return {};
    return FromCad({Number(Out(reply, 1)), Number(Out(reply, 2)), 0});
  }
  const Variant script = a.Get(link_.app, QStringLiteral("CorelScript"));
  reply = a.Call(script, QStringLiteral("GetUserClick"), {0, 0, kCorelScriptClickTimeOut, 0});
  // Here the first output is true on success, the reverse of the document call above.
  if (!Out(reply, 0).ToBool()) return {};
  const Variant page = a.Get(link_.doc, QStringLiteral("ActivePage"));
  const double width = Number(a.Get(page, QStringLiteral("SizeWidth")));
  const double height = Number(a.Get(page, QStringLiteral("SizeHeight")));
  // Shifts from the page's centre to its corner: a click of (250000, -500000) on an 8.5 by 11 page
  // gives (1 + 4.25, -2 + 5.5) = (5.25, 3.5).
  return FromCad({Number(Out(reply, 1)) / kCorelScriptUnitsPerInch + width / 2,
                  Number(Out(reply, 2)) / kCorelScriptUnitsPerInch + height / 2, 0});
}

std::optional<CadCorners> CadPicking::OleRectangle(int code) {
  Automation& a = Ole();
  if (code == kTurboCad) {
    const auto [p, q] = TurboCadPoints(2);
    // Each corner is stored y before x: points (1, 2) and (3, 4) give {2, 1, 4, 3}.
    return CadCorners{p.y, p.x, q.y, q.x};
  }
  if (code == kDesignCad) {
    PickedPoint p = DesignCadPoint(Message("Click1Corner") + u' ');
    if (p.result < 1) return std::nullopt;
    PickedPoint q = DesignCadPoint(Message("Click2Corner") + u' ');
    // A cancelled second click drops the first corner too.
    if (q.result < 1) return std::nullopt;
    return CadCorners{p.y, p.x, q.y, q.x};
  }
  // Any code other than TurboCAD and DesignCAD uses CorelDRAW's GetUserArea, whose first output is
  // the success flag and the next four are the corners.
  const Variant reply = a.Call(link_.doc, QStringLiteral("GetUserArea"),
                               {0.0, 0.0, 0.0, 0.0, 0, kCorelClickTimeOut, false, kCorelCursorShape});
  if (!Out(reply, 0).ToBool()) return std::nullopt;
  return CadCorners{Number(Out(reply, 1)), Number(Out(reply, 2)), Number(Out(reply, 3)),
                    Number(Out(reply, 4))};
}

}  // namespace velmora::cadlink
