/*
 * Picks points, rectangles and elements, zooms the view and reads drawing extents or a sample
 * point in whichever CAD program the link reaches. Each public method holds a scoped Connection on
 * the link, returns an empty result when it is not alive, and then branches on link_.platform:
 * FreeCAD goes to the FreeCadRoutes functions, MicroStation to key-ins or Basic macros through the
 * link's exchange, the AutoCAD family to LISP routines, OLE calls or typed commands, and TurboCAD,
 * DesignCAD and CorelDraw to OLE calls. Coordinates cross axes on the way: the program's X is the
 * CAD y and its Y is the CAD x, which is why calls pass (y, x). Platforms without a route give
 * kNotPossible.
 */
#include "cadlink/CadPicking.h"

#include "cadlink/CadExchange.h"
#include "cadlink/FreeCadRoutes.h"
#include "cadlink/PickingFiles.h"
#include "cadlink/PickingSupport.h"
#include "cadlink/PickingTexts.h"
#include "common/WaitForFile.h"

namespace velmora::cadlink {

using namespace picking;

namespace {

// Start value of both sample coordinates; GetDrawingSamplePoint returns an empty result if either
// one still holds it.
constexpr double kUnset = 1e20;             // a sample point not yet found
// Counts the five blank lines plus the closing "End Sub" that GetDrawingExtents puts at the end of
// the MicroStation extents macro.
constexpr int kReservedTailLines = 6;       // blank lines and "End Sub" end a waited macro
// The versionCode that ZoomToPoint treats as nanoCAD when it builds the zoom-center command.
constexpr int kNanoCadVersion = 250;
// The MicroStation view number used by the pan key-in and the zoom macro.
const char kMicroStationView[] = "1";

}  // namespace

CadPicking::CadPicking(CadLink& link) : link_(link) {}

// Clears all three loaded flags together; MarkLispRoutinesLoaded sets the same three.
void CadPicking::ForgetLispRoutines() {
  pointRoutineLoaded_ = rectangleRoutineLoaded_ = elementRoutineLoaded_ = false;
}

void CadPicking::MarkLispRoutinesLoaded() {
  pointRoutineLoaded_ = rectangleRoutineLoaded_ = elementRoutineLoaded_ = true;
}

// Dereferences the link's automation service, so that service must be set on every path that goes
// through OLE.
Automation& CadPicking::Ole() { return *link_.Services().automation; }

// True when the settings ask for ActiveX automation, when the link came through the link server,
// or for the platforms reached here only by OLE; AutoCAD callers also exclude R14 before they use
// it.
bool CadPicking::OverOle() const {
  const int code = link_.platform;
  return link_.settings.useAxAuto || link_.connectedThroughServer || code == kIntelliCad ||
         code == kTurboCad || code == kDesignCad || code == kCorelDraw;
}

void CadPicking::Pause(int ms) { link_.Wait(ms); }

// True only when the file has content within `seconds`; once the wait loop ends, a dialog shows
// timeOutText.
bool CadPicking::WaitForAnswer(const QString& path, const QString& infoText, int seconds,
                               const QString& timeOutText) {
  return WaitForFile(path.toStdString(), WaitFileMode::HasContent, infoText.toStdString(),
                     WaitMode::DialogAfterLoop, seconds, timeOutText.toStdString()) ==
         kWaitFileHasContent;
}

PickedPoint CadPicking::PickPoint(const QString& prompt) {
  Connection connection(link_);
  if (!connection.Alive()) return {};
  const int code = link_.platform;
  if (code == kFreeCad) return FreeCadPickPoint(link_, prompt);
  if (IsMicroStation(code)) return MicroStationPoint(prompt);
  if (IsAutoCadFamily(code)) {
    // The CAD window is brought forward first so the user's click lands in the CAD program; an
    // answer that cannot be parsed gives a default PickedPoint, not kNotPossible.
    if (UsesLispRoute()) {
      link_.ActivateCadWindow();
      const auto lines =
          RunLispPick(static_cast<int>(LispPickRoutine::Point), prompt, Message("WaitForClickPoint"));
      const auto p = lines ? ParseLispPointAnswer(*lines) : std::nullopt;
      return p ? FromCad(*p) : PickedPoint{};
    }
    return AutoCadOlePoint(prompt);
  }
  if (code == kTurboCad || code == kDesignCad || code == kCorelDraw) {
    link_.ActivateCadWindow();
    PickedPoint result;
    // Guarded reports whether the lambda finished, so a failing automation call leaves result at
    // its default value.
    Guarded([&] {
      // Asks TurboCAD for a single point and keeps the first one.
      if (code == kTurboCad) result = TurboCadPoints(1).first;
      else if (code == kDesignCad) result = DesignCadPoint(prompt);
      else result = CorelPoint();
    });
    return result;
  }
  return {kNotPossible};
}

PickedRectangle CadPicking::PickRectangle(const QString& prompt) {
  Connection connection(link_);
  if (!connection.Alive()) return {};
  const int code = link_.platform;
  if (code == kFreeCad) return FreeCadPickRectangle(link_, prompt);
  std::optional<CadCorners> corners;
  if (IsMicroStation(code)) {
    corners = MicroStationFence(prompt);
  } else if (IsAutoCadFamily(code)) {
    link_.ActivateCadWindow();
    if (UsesLispRoute()) {
      const auto lines = RunLispPick(static_cast<int>(LispPickRoutine::Rectangle), prompt,
                                     Message("WaitForClickRect"));
      if (lines) corners = ParseLispRectangleAnswer(*lines);
    } else {
      Automation& a = Ole();
      // The first point comes from GetPoint, and GetCorner then drags a rectangle from it; if no
      // point comes back, corners stays empty.
      Guarded([&] {
        a.Call(link_.utility, QStringLiteral("Prompt"), {prompt + u' '});
        const Variant first = a.Call(link_.utility, QStringLiteral("GetPoint"));
        const auto p = PointOf(first);
        if (!p) return;
        const Variant second = a.Call(link_.utility, QStringLiteral("GetCorner"),
                                      {first, Message("Click2Corner") + u' '});
        if (const auto q = PointOf(second)) corners = CadCorners{p->x, p->y, q->x, q->y};
      });
    }
  } else if (code == kTurboCad || code == kDesignCad || code == kCorelDraw) {
    link_.ActivateCadWindow();
    Guarded([&] { corners = OleRectangle(code); });
  } else {
    return {kNotPossible};
  }
  // A cancelled or failed pick gives the default rectangle, which is not the same as kNotPossible.
  if (!corners) return {};
  // X = CAD y, Y = CAD x.
  return Normalised(corners->y1, corners->x1, corners->y2, corners->x2);
}

// Every path stores the result in pickedElement, including a dead connection; the inner block ends
// the connection before that store.
PickedElement CadPicking::PickElement(const QString& prompt) {
  PickedElement result;
  {
    Connection connection(link_);
    if (!connection.Alive()) {
      pickedElement = result;
      return result;
    }
    const int code = link_.platform;
    if (code == kFreeCad) {
      result = FreeCadPickElement(link_, prompt);
    } else if (IsAutoCadFamily(code)) {
      result = AutoCadElement(prompt);
    } else if (IsMicroStation(code)) {
      result = MicroStationElement(prompt);
    } else {
      result.result = kNotPossible;
    }
  }
  pickedElement = result;
  return result;
}

int CadPicking::ZoomToPoint(const QString& prompt, double x, double y, double z) {
  Connection connection(link_);
  if (!connection.Alive()) return 0;
  const int code = link_.platform;
  if (code == kFreeCad) return FreeCadZoomToPoint(link_, x, y, z);
  Automation& a = Ole();
  CadExchange& exchange = link_.Exchange();
  const QString view = QString::fromLatin1(kMicroStationView);
  if (IsMicroStation(code)) {
    // With no prompt the view pans straight to the point; with a prompt a macro runs that asks the
    // user first.
    if (prompt.isEmpty()) return exchange.SendCadCommand(PanViewKeyin(view, y, x, z), false);
    link_.ActivateCadWindow();
    return exchange.RunBasicMacro(ZoomMacro(MicroStationPrompt(prompt), view, y, x), false);
  }
  if (IsAutoCadFamily(code)) {
    // The OLE route is tried first, and any failure inside Guarded falls through to the typed
    // command below.
    if (OverOle() && code != kAutoCadR14) {
      int result = 0;
      const bool done = Guarded([&] {
        const Variant size =
            a.Call(link_.doc, QStringLiteral("GetVariable"), {QStringLiteral("VIEWSIZE")});
        const double height = Number(size);
        // For IntelliCAD the window height comes from VIEWSIZE and its width from the SCREENSIZE
        // aspect ratio. For example, height 100 on a 1600 by 800 screen gives width 200, so the
        // window runs from (x-50, y-100) to (x+50, y+100).
        if (code == kIntelliCad) {
          const Variant screen =
              a.Call(link_.doc, QStringLiteral("GetVariable"), {QStringLiteral("SCREENSIZE")});
          a.Call(link_.doc, QStringLiteral("GetVariable"), {QStringLiteral("VIEWCTR")});
          const auto s = PointOf(screen);
          // A zero screen height would divide by zero, so this throws and the typed command is
          // used instead.
          if (!s || s->y == 0) throw AutomationError(LinkError::BadArgs, QStringLiteral("screen"));
          const double width = height * s->x / s->y;
          result = ZoomToWindow(x - height / 2, y - width / 2, x + height / 2, y + width / 2);
          // ZoomToWindow opens its own Connection, which shares this outer one.
          if (result < 1) throw AutomationError(LinkError::Failed, QStringLiteral("zoom"));
        } else {
          a.Call(link_.app, QStringLiteral("ZoomCenter"), {PointVariant(y, x, z), height});
          result = 1;
        }
      });
      if (done) return result;
    }
    const bool nanoCad = link_.versionCode == kNanoCadVersion;
    return exchange.SendCadCommand(ZoomCenterCommand(link_.cancelPrefix, nanoCad, y, x, z), false);
  }
  if (code == kTurboCad || code == kCorelDraw || code == kDesignCad) {
    return Guarded([&] {
             // Puts the world point at the view's centre: left = px - width/2 and top = py +
             // height/2.
             if (code == kTurboCad) {
               const Variant v = a.Call(link_.view, QStringLiteral("WorldToView"),
                                        {y, x, z, 0.0, 0.0, 0.0});
               const auto p = PointOf(v);
               if (!p) throw AutomationError(LinkError::BadArgs, QStringLiteral("no point"));
               const double width = Number(a.Get(link_.view, QStringLiteral("ViewWidth")));
               const double height = Number(a.Get(link_.view, QStringLiteral("ViewHeight")));
               a.Set(link_.view, QStringLiteral("ViewLeft"), p->x - width / 2);
               a.Set(link_.view, QStringLiteral("ViewTop"), p->y + height / 2);
             } else if (code == kCorelDraw) {
               const Variant window = a.Get(link_.app, QStringLiteral("ActiveWindow"));
               const Variant active = a.Get(window, QStringLiteral("ActiveView"));
               a.Call(active, QStringLiteral("SetViewPoint"), {y, x});
             } else {
               a.Set(link_.doc, QStringLiteral("SilentMode"), true);
               const Variant points = a.Get(link_.doc, QStringLiteral("CmdPoints"));
               a.Call(points, QStringLiteral("SetCommandPoint"), DesignCadPointArguments(y, x, z));
               const Variant active = a.Get(link_.doc, QStringLiteral("ActiveView"));
               a.Call(active, QStringLiteral("Zoom"), {1});
               a.Set(link_.doc, QStringLiteral("SilentMode"), false);
             }
           })
               ? 1
               : 0;
  }
  return kNotPossible;
}

int CadPicking::ZoomToWindow(double x1, double y1, double x2, double y2) {
  Connection connection(link_);
  if (!connection.Alive()) return 0;
  const int code = link_.platform;
  if (code == kFreeCad) return FreeCadZoomToWindow(link_, x1, y1, x2, y2);
  CadExchange& exchange = link_.Exchange();
  if (IsMicroStation(code)) return exchange.SendCadCommand(WindowAreaKeyin(y1, x1, y2, x2), false);
  if (!IsAutoCadFamily(code)) return kNotPossible;
  // GStarCAD and R14 always take the typed command; other OLE links try ZoomWindow first.
  if (OverOle() && code != kAutoCadR14 && link_.cadName != u"GStarCAD" &&
      Guarded([&] {
        Ole().Call(link_.app, QStringLiteral("ZoomWindow"),
                   {PointVariant(y1, x1, 0), PointVariant(y2, x2, 0)});
      }))
    return 1;
  const int result = exchange.SendCadCommand(ZoomWindowCommand(link_.cancelPrefix, y1, x1, y2, x2), false);
  // Typing the cancel prefix afterwards ends the zoom command; the result is still the zoom
  // command's result.
  exchange.SendCadCommand(link_.cancelPrefix, false);
  return result;
}

DrawingExtents CadPicking::GetDrawingExtents() {
  Connection connection(link_);
  DrawingExtents extents;
  if (!connection.Alive()) return extents;
  const int code = link_.platform;
  if (code == kFreeCad) return FreeCadDrawingExtents(link_);
  auto take = [&](double xMin, double yMin, double xMax, double yMax) {
    // ok is set only when min does not exceed max on both axes, so an inverted box reads as no
    // extents.
    extents = {xMin <= xMax && yMin <= yMax, xMin, yMin, xMax, yMax};
  };
  if (IsMicroStation(code)) {
    const QString base = PickAnswerPath();
    if (base.isEmpty()) return extents;
    const QString coordinates = base + QStringLiteral(".tmp");
    // The answer file is removed before the run and again after it, so an old answer is never
    // read.
    RemoveFile(coordinates);
    // The macro's last six lines reserve its tail, so the exchange waits
    // for the macro's own end and not only for the key-in to be queued.
    QStringList macro = ExtentsMacro(coordinates);
    // Swaps the macro's last line for five blank lines plus "End Sub", which makes
    // kReservedTailLines (6) tail lines.
    macro.removeLast();
    for (int i = 0; i < kReservedTailLines - 1; ++i) macro << QString();
    macro << QStringLiteral("End Sub");
    if (link_.Exchange().RunBasicMacro(macro, true) >= kDone) {
      const auto lines = ReadAnswerLines(coordinates);
      if (const auto e = lines ? ParseExtentsMacroAnswer(*lines) : std::nullopt)
        take(e->xMin, e->yMin, e->xMax, e->yMax);
    }
    RemoveFile(coordinates);
    return extents;
  }
  if (IsAutoCadFamily(code)) {
    if (OverOle() && code != kAutoCadR14) return AutoCadOleExtents();
    // With neither OLE nor the VBA macro available, extents stays not ok.
    if (link_.settings.useVbaMacro) return VbaExtents();
    return extents;
  }
  if (code == kDesignCad) {
    Guarded([&] {
      const Variant reply =
          link_.dcadPlanarCalls
              ? Ole().Call(link_.doc, QStringLiteral("DrawingBoundingBox"), {0.0, 0.0, 0.0, 0.0})
              : Ole().Call(link_.doc, QStringLiteral("DrawingBoundingBox"),
                           {0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
      // The planar call returns xMin, yMin, xMax, yMax at indices 0 to 3; the 3D call returns
      // triples, so the maxima start at index 3. The take call swaps the axes.
      const int step = link_.dcadPlanarCalls ? 2 : 3;
      const double xMin = Number(Out(reply, 0)), yMin = Number(Out(reply, 1));
      const double xMax = Number(Out(reply, step)), yMax = Number(Out(reply, step + 1));
      take(yMin, xMin, yMax, xMax);
    });
  }
  return extents;
}

DrawingSamplePoint CadPicking::GetDrawingSamplePoint() {
  double x = kUnset, y = kUnset;
  bool autoCadOle = false;
  {
    Connection connection(link_);
    if (!connection.Alive()) return {};
    autoCadOle = IsAutoCadFamily(link_.platform) && OverOle() && link_.platform != kAutoCadR14;
    if (autoCadOle) {
      Guarded([&] {
        Automation& a = Ole();
        // The index of the first entity in the space; the middle entity is then item (count-1)/2 +
        // base, for example item 4 when count is 7 and base is 1.
        const int base = DetermineCollectionBase();
        const qint64 count = a.Get(link_.space, QStringLiteral("Count")).ToInteger(0);
        if (count < 1) return;
        const Variant item = a.Call(link_.space, QStringLiteral("Item"), {(count - 1) / 2 + base});
        const Variant box = a.Call(item, QStringLiteral("GetBoundingBox"), {Variant(), Variant()});
        // Uses the low corner of the entity's bounding box, with the axes swapped.
        if (const auto low = PointOf(Out(box, 0))) {
          y = low->x;
          x = low->y;
        }
      });
    } else {
      // The fallback uses the centre of the drawing extents; GetDrawingExtents opens a nested
      // Connection that shares this one.
      const DrawingExtents e = GetDrawingExtents();
      if (e.ok) {
        x = (e.xMin + e.xMax) / 2;
        y = (e.yMin + e.yMax) / 2;
      }
    }
  }
  if (x == kUnset || y == kUnset) return {};
  return {true, x, y};
}

}  // namespace velmora::cadlink
