#include "cadlink/CadPicking.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/LinkTexts.h"
#include "cadlink/PickingAnswers.h"
#include "cadlink/PickingFiles.h"
#include "cadlink/PickingTexts.h"
#include "cadlink/Platforms.h"
#include "common/Messages.h"
#include "common/WaitForFile.h"

namespace velmora::cadlink {

namespace {

constexpr int kOleMacroPauseMs = 100;  // before a MicroStation pick macro runs
constexpr int kDdeMacroPauseMs = 300;
constexpr int kNanoCadVersion = 250;
constexpr int kGstarCad2010Version = 222;  // picks elements by LISP only
constexpr double kUnset = 1e20;            // a sample point not yet found
constexpr int kReservedTailLines = 6;      // blank lines and "End Sub" end a waited macro
// CorelScript's clicks are in tenths of a micron from the page's centre.
constexpr double kCorelScriptUnitsPerInch = 250000;
constexpr int kCorelClickTimeOut = 10;
constexpr int kCorelScriptClickTimeOut = 10000;
constexpr int kCorelCursorShape = 2;
const char kMicroStationView[] = "1";
const char kElementWaitText[] = "Wskaż element, lub kliknij przerwij aby zakończyć.";
const char kElementTimeOutText[] = "Czekam na kliknięcie elementu.";

bool IsAutoCadFamily(int code) {
  return code == kAutoCadR14 || code == kAutoCad || code == kIntelliCad;
}
bool IsMicroStation(int code) { return code == kMicroStation7 || code == kMicroStation8; }

QString Message(const char* key) { return QString::fromStdString(TranslateMessage(key)); }

// Opens the connection for one operation by the link's pattern and closes it
// at the end when this operation opened it.
class Connection {
 public:
  explicit Connection(CadLink& link) : link_(link) {
    link_.EnsureCadLink();
    if (link_.platform != kNoPlatform) opened_ = link_.OpenCadConnection();
  }
  ~Connection() {
    if (opened_) link_.CloseCadConnection();
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  bool Alive() const {
    return link_.platform != kNoPlatform && link_.linkAlive && link_.connectionOpen;
  }

 private:
  CadLink& link_;
  bool opened_ = false;
};

// Runs `call`; false when an automation call in it failed.
bool Guarded(const std::function<void()>& call) {
  try {
    call();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<CadXyz> PointOf(const Variant& value) {
  const VariantList& list = value.ToList();
  if (list.size() < 2 || !list[0].IsNumber() || !list[1].IsNumber()) return std::nullopt;
  const double z = list.size() > 2 ? list[2].ToDouble() : 0;
  const CadXyz p{list[0].ToDouble(), list[1].ToDouble(), z};
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return std::nullopt;
  return p;
}

// Item `i` of a reply that carries output arguments as an array.
Variant Out(const Variant& reply, qsizetype i) {
  const VariantList& list = reply.ToList();
  return i < list.size() ? list[i] : Variant();
}

double Number(const Variant& value) {
  if (!value.IsNumber()) throw AutomationError(LinkError::BadArgs, QStringLiteral("not a number"));
  const double v = value.ToDouble();
  if (!std::isfinite(v)) throw AutomationError(LinkError::BadArgs, QStringLiteral("not finite"));
  return v;
}

PickedPoint FromCad(const CadXyz& p) { return {1, p.y, p.x, p.z}; }

PickedRectangle Normalised(double x1, double y1, double x2, double y2) {
  PickedRectangle r;
  r.result = 1;
  r.xMin = std::min(x1, x2);
  r.xMax = std::max(x1, x2);
  r.yMin = std::min(y1, y2);
  r.yMax = std::max(y1, y2);
  return r;
}

void RemoveFile(const QString& path) { QFile::remove(path); }

}  // namespace

CadPicking::CadPicking(CadLink& link) : link_(link) {}

void CadPicking::ForgetLispRoutines() {
  pointRoutineLoaded_ = rectangleRoutineLoaded_ = elementRoutineLoaded_ = false;
}

Automation& CadPicking::Ole() { return *link_.Services().automation; }

bool CadPicking::OverOle() const {
  const int code = link_.platform;
  return link_.settings.useAxAuto || link_.connectedThroughServer || code == kIntelliCad ||
         code == kTurboCad || code == kDesignCad || code == kCorelDraw;
}

void CadPicking::Pause(int ms) {
  if (link_.Services().wait) {
    link_.Services().wait(ms);
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool CadPicking::WaitForAnswer(const QString& path, const QString& infoText, int seconds,
                               const QString& timeOutText) {
  return WaitForFile(path.toStdString(), WaitFileMode::HasContent, infoText.toStdString(),
                     WaitMode::DialogAfterLoop, seconds, timeOutText.toStdString()) ==
         kWaitFileHasContent;
}

// ---- LISP routes (AutoCAD family) ----

std::optional<QStringList> CadPicking::RunLispPick(int routine, const QString& prompt,
                                                   const QString& timeOutText) {
  const auto kind = static_cast<LispPickRoutine>(routine);
  bool& loaded = kind == LispPickRoutine::Point       ? pointRoutineLoaded_
                 : kind == LispPickRoutine::Rectangle ? rectangleRoutineLoaded_
                                                      : elementRoutineLoaded_;
  CadExchange& exchange = link_.Exchange();
  if (exchange.SendCadCommand(QString(), true) != kDone) return std::nullopt;
  const QString answer = PickAnswerPath();
  if (exchange.RunLisp(LispPickText(kind, prompt, answer, loaded)) < kDone) return std::nullopt;
  loaded = true;
  RemoveFile(answer);
  const bool nanoCad = link_.versionCode == kNanoCadVersion;
  exchange.SendCadCommand(LispPickCommand(kind, link_.cancelPrefix, nanoCad), false);
  if (!WaitForAnswer(answer, prompt, times.pickSeconds, timeOutText)) {
    RemoveFile(answer);
    exchange.ResetCadCommand(true);
    return std::nullopt;
  }
  const auto lines = ReadAnswerLines(answer);
  RemoveFile(answer);
  return lines;
}

bool CadPicking::UsesLispRoute() const {
  const int code = link_.platform;
  return code == kIntelliCad || code == kAutoCadR14 || (code == kAutoCad && !OverOle());
}

// ---- MicroStation macro routes ----

bool CadPicking::StartPickMacro(const QStringList& macro) {
  Pause(OverOle() ? kOleMacroPauseMs : kDdeMacroPauseMs);
  return link_.Exchange().RunBasicMacro(macro, false) >= kDone;
}

// ---- PickPoint ----

PickedPoint CadPicking::PickPoint(const QString& prompt) {
  Connection connection(link_);
  if (!connection.Alive()) return {};
  const int code = link_.platform;
  if (IsMicroStation(code)) return MicroStationPoint(prompt);
  if (IsAutoCadFamily(code)) {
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
    Guarded([&] {
      if (code == kTurboCad) result = TurboCadPoints(1).first;
      else if (code == kDesignCad) result = DesignCadPoint(prompt);
      else result = CorelPoint();
    });
    return result;
  }
  return {kNotPossible};
}

PickedPoint CadPicking::MicroStationPoint(const QString& prompt) {
  const QString cleaned = MicroStationPrompt(prompt);
  CadExchange& exchange = link_.Exchange();
  exchange.SendCadCommand(QStringLiteral("nocommand"), false);
  link_.ActivateCadWindow();
  const QString coordinates = PickAnswerPath();
  const QString status = coordinates + u'_';
  RemoveFile(coordinates);
  RemoveFile(status);
  if (!StartPickMacro(PointMacro(cleaned, coordinates, status))) return {};
  PickedPoint result;
  if (!WaitForAnswer(status, cleaned, times.pickSeconds, Message("WaitForClickPoint"))) {
    RemoveFile(status);
    RemoveFile(coordinates);
    exchange.ResetCadCommand(true);
    return result;
  }
  const auto statusLines = ReadAnswerLines(status);
  RemoveFile(status);
  if (statusLines && !statusLines->isEmpty() &&
      statusLines->first().trimmed().compare(QLatin1String("break"), Qt::CaseInsensitive) == 0) {
    RemoveFile(coordinates);
    return result;
  }
  if (statusLines) {
    const auto lines = ReadAnswerLines(coordinates);
    if (const auto p = lines ? ParseBasicPointAnswer(*lines) : std::nullopt) result = FromCad(*p);
  }
  RemoveFile(coordinates);
  exchange.ResetCadCommand(true);
  return result;
}

PickedPoint CadPicking::AutoCadOlePoint(const QString& prompt) {
  Automation& a = Ole();
  QString text = prompt;
  if (!text.endsWith(u'\r')) text += QStringLiteral(" \r");
  link_.ActivateCadWindow();
  PickedPoint result;
  Guarded([&] {
    a.Call(link_.utility, QStringLiteral("Prompt"), {text});
    if (const auto p = PointOf(a.Call(link_.utility, QStringLiteral("GetPoint")))) result = FromCad(*p);
  });
  return result;
}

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
  if (link_.dcadPlanarCalls) return {x, y};
  return {x, y, z};
}

PickedPoint CadPicking::DesignCadPoint(const QString& prompt) {
  Automation& a = Ole();
  const Variant points = a.Get(link_.doc, QStringLiteral("CmdPoints"));
  a.Call(points, QStringLiteral("Prompt"), {prompt});
  const Variant reply =
      a.Call(points, QStringLiteral("GetUserPoint"), DesignCadPointArguments(0.0, 0.0, 0.0));
  if (!Out(reply, 0).ToBool()) return {};
  const double x = Number(Out(reply, 1)), y = Number(Out(reply, 2));
  const double z = link_.dcadPlanarCalls ? 0 : Number(Out(reply, 3));
  return FromCad({x, y, z});
}

PickedPoint CadPicking::CorelPoint() {
  Automation& a = Ole();
  Variant reply;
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
  if (!Out(reply, 0).ToBool()) return {};
  const Variant page = a.Get(link_.doc, QStringLiteral("ActivePage"));
  const double width = Number(a.Get(page, QStringLiteral("SizeWidth")));
  const double height = Number(a.Get(page, QStringLiteral("SizeHeight")));
  return FromCad({Number(Out(reply, 1)) / kCorelScriptUnitsPerInch + width / 2,
                  Number(Out(reply, 2)) / kCorelScriptUnitsPerInch + height / 2, 0});
}

// ---- PickRectangle ----

PickedRectangle CadPicking::PickRectangle(const QString& prompt) {
  Connection connection(link_);
  if (!connection.Alive()) return {};
  const int code = link_.platform;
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
  if (!corners) return {};
  // X = CAD y, Y = CAD x.
  return Normalised(corners->y1, corners->x1, corners->y2, corners->x2);
}

std::optional<CadCorners> CadPicking::MicroStationFence(const QString& prompt) {
  const QString cleaned = MicroStationPrompt(prompt);
  link_.ActivateCadWindow();
  const QString base = PickAnswerPath();
  const QString coordinates = base + QStringLiteral(".tmp");
  const QString marker = base + QStringLiteral("_.tmp");
  RemoveFile(coordinates);
  RemoveFile(marker);
  if (!StartPickMacro(FenceMacro(cleaned, coordinates, marker))) return std::nullopt;
  std::optional<CadCorners> corners;
  if (WaitForAnswer(marker, cleaned, times.macroSeconds, Message("WaitForClickRect"))) {
    const auto lines = ReadAnswerLines(coordinates);
    if (lines) corners = ParseBasicFenceAnswer(*lines);
  } else {
    link_.Exchange().ResetCadCommand(true);
  }
  RemoveFile(coordinates);
  RemoveFile(marker);
  return corners;
}

std::optional<CadCorners> CadPicking::OleRectangle(int code) {
  Automation& a = Ole();
  if (code == kTurboCad) {
    const auto [p, q] = TurboCadPoints(2);
    return CadCorners{p.y, p.x, q.y, q.x};
  }
  if (code == kDesignCad) {
    PickedPoint p = DesignCadPoint(Message("Click1Corner") + u' ');
    if (p.result < 1) return std::nullopt;
    PickedPoint q = DesignCadPoint(Message("Click2Corner") + u' ');
    if (q.result < 1) return std::nullopt;
    return CadCorners{p.y, p.x, q.y, q.x};
  }
  const Variant reply = a.Call(link_.doc, QStringLiteral("GetUserArea"),
                               {0.0, 0.0, 0.0, 0.0, 0, kCorelClickTimeOut, false, kCorelCursorShape});
  if (!Out(reply, 0).ToBool()) return std::nullopt;
  return CadCorners{Number(Out(reply, 1)), Number(Out(reply, 2)), Number(Out(reply, 3)),
                    Number(Out(reply, 4))};
}

// ---- PickElement ----

PickedElement CadPicking::PickElement(const QString& prompt) {
  PickedElement result;
  {
    Connection connection(link_);
    if (!connection.Alive()) {
      pickedElement = result;
      return result;
    }
    const int code = link_.platform;
    if (IsAutoCadFamily(code)) {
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

PickedElement CadPicking::AutoCadElement(const QString& prompt) {
  CadExchange& exchange = link_.Exchange();
  exchange.SendCadCommand(link_.cancelPrefix, false);
  link_.ActivateCadWindow();
  PickedElement result;
  const bool ole = link_.platform == kAutoCad && OverOle() && !link_.libraryPoints &&
                   link_.versionCode != kGstarCad2010Version;
  if (ole) {
    Automation& a = Ole();
    bool cancelled = false;
    try {
      // GetEntity(entity, point, prompt): the two output arguments come back as an array.
      const Variant reply =
          a.Call(link_.utility, QStringLiteral("GetEntity"), {Variant(), Variant(), prompt});
      const QString handle = a.Get(Out(reply, 0), QStringLiteral("Handle")).ToString();
      const auto p = PointOf(Out(reply, 1));
      if (!handle.isEmpty() && p) {
        result.result = 1;
        result.handle = handle;
        result.x = p->y;
        result.y = p->x;
        result.z = p->z;
        return result;
      }
    } catch (const AutomationError& error) {
      // The call ran and the user gave no element (Escape): no second prompt.
      cancelled = error.code() == LinkError::Failed;
    } catch (const std::exception&) {
    }
    if (cancelled) return result;
  }
  const auto lines = RunLispPick(static_cast<int>(LispPickRoutine::Element), prompt,
                                 QString::fromUtf8(kElementTimeOutText));
  const auto answer = lines ? ParseLispElementAnswer(*lines) : std::nullopt;
  if (!answer) return result;
  result.result = 1;
  result.handle = answer->handle;
  result.x = answer->y;
  result.y = answer->x;
  return result;
}

PickedElement CadPicking::MicroStationElement(const QString& prompt) {
  const QString cleaned = MicroStationPrompt(prompt);
  link_.ActivateCadWindow();
  const QString base = PickAnswerPath();
  const QString coordinates = base + QStringLiteral(".tmp");
  const QString marker = base + QStringLiteral("_.tmp");
  RemoveFile(coordinates);
  RemoveFile(marker);
  PickedElement result;
  if (!StartPickMacro(ElementMacro(cleaned, coordinates, marker))) return result;
  const bool ended = WaitForAnswer(marker, QString::fromUtf8(kElementWaitText), times.macroSeconds, {});
  RemoveFile(marker);
  const auto lines = ended ? ReadAnswerLines(coordinates) : std::nullopt;
  RemoveFile(coordinates);
  const auto answer = lines ? ParseBasicElementAnswer(*lines) : std::nullopt;
  if (!answer) return result;
  result.result = 1;
  result.handle = answer->handle;
  result.model = answer->model;
  result.filePosition = answer->filePosition;
  result.x = answer->y;
  result.y = answer->x;
  result.z = answer->z;
  return result;
}

// ---- ZoomToPoint, ZoomToWindow ----

int CadPicking::ZoomToPoint(const QString& prompt, double x, double y, double z) {
  Connection connection(link_);
  if (!connection.Alive()) return 0;
  const int code = link_.platform;
  Automation& a = Ole();
  CadExchange& exchange = link_.Exchange();
  const QString view = QString::fromLatin1(kMicroStationView);
  if (IsMicroStation(code)) {
    if (prompt.isEmpty()) return exchange.SendCadCommand(PanViewKeyin(view, y, x, z), false);
    link_.ActivateCadWindow();
    return exchange.RunBasicMacro(ZoomMacro(MicroStationPrompt(prompt), view, y, x), false);
  }
  if (IsAutoCadFamily(code)) {
    if (OverOle() && code != kAutoCadR14) {
      int result = 0;
      const bool done = Guarded([&] {
        const Variant size =
            a.Call(link_.doc, QStringLiteral("GetVariable"), {QStringLiteral("VIEWSIZE")});
        const double height = Number(size);
        if (code == kIntelliCad) {
          const Variant screen =
              a.Call(link_.doc, QStringLiteral("GetVariable"), {QStringLiteral("SCREENSIZE")});
          a.Call(link_.doc, QStringLiteral("GetVariable"), {QStringLiteral("VIEWCTR")});
          const auto s = PointOf(screen);
          if (!s || s->y == 0) throw AutomationError(LinkError::BadArgs, QStringLiteral("screen"));
          const double width = height * s->x / s->y;
          result = ZoomToWindow(x - height / 2, y - width / 2, x + height / 2, y + width / 2);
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
  CadExchange& exchange = link_.Exchange();
  if (IsMicroStation(code)) return exchange.SendCadCommand(WindowAreaKeyin(y1, x1, y2, x2), false);
  if (!IsAutoCadFamily(code)) return kNotPossible;
  if (OverOle() && code != kAutoCadR14 && link_.cadName != u"GStarCAD" &&
      Guarded([&] {
        Ole().Call(link_.app, QStringLiteral("ZoomWindow"),
                   {PointVariant(y1, x1, 0), PointVariant(y2, x2, 0)});
      }))
    return 1;
  const int result = exchange.SendCadCommand(ZoomWindowCommand(link_.cancelPrefix, y1, x1, y2, x2), false);
  exchange.SendCadCommand(link_.cancelPrefix, false);
  return result;
}

// ---- GetDrawingExtents, GetDrawingSamplePoint ----

DrawingExtents CadPicking::GetDrawingExtents() {
  Connection connection(link_);
  DrawingExtents extents;
  if (!connection.Alive()) return extents;
  const int code = link_.platform;
  auto take = [&](double xMin, double yMin, double xMax, double yMax) {
    extents = {xMin <= xMax && yMin <= yMax, xMin, yMin, xMax, yMax};
  };
  if (IsMicroStation(code)) {
    const QString coordinates = PickAnswerPath() + QStringLiteral(".tmp");
    RemoveFile(coordinates);
    // The macro's last six lines reserve its tail, so the exchange waits
    // for the macro's own end and not only for the key-in to be queued.
    QStringList macro = ExtentsMacro(coordinates);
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
      const int step = link_.dcadPlanarCalls ? 2 : 3;
      const double xMin = Number(Out(reply, 0)), yMin = Number(Out(reply, 1));
      const double xMax = Number(Out(reply, step)), yMax = Number(Out(reply, step + 1));
      take(yMin, xMin, yMax, xMax);
    });
  }
  return extents;
}

DrawingExtents CadPicking::AutoCadOleExtents() {
  Automation& a = Ole();
  DrawingExtents extents;
  auto take = [&](const CadXyz& low, const CadXyz& high) {
    extents = {low.y <= high.y && low.x <= high.x, low.y, low.x, high.y, high.x};
  };
  const bool fromVariables = Guarded([&] {
    const auto low =
        PointOf(a.Call(link_.doc, QStringLiteral("GetVariable"), {QStringLiteral("EXTMIN")}));
    const auto high =
        PointOf(a.Call(link_.doc, QStringLiteral("GetVariable"), {QStringLiteral("EXTMAX")}));
    if (!low || !high) throw AutomationError(LinkError::BadArgs, QStringLiteral("extents"));
    take(*low, *high);
  });
  if (fromVariables) return extents;
  Guarded([&] {
    const int base = DetermineCollectionBase();
    const qint64 count = a.Get(link_.space, QStringLiteral("Count")).ToInteger(0);
    std::optional<CadXyz> low, high;
    for (qint64 i = base; i <= count - 1 + base; ++i) {
      const Variant item = a.Call(link_.space, QStringLiteral("Item"), {i});
      const Variant box = a.Call(item, QStringLiteral("GetBoundingBox"), {Variant(), Variant()});
      const auto lo = PointOf(Out(box, 0)), hi = PointOf(Out(box, 1));
      if (!lo || !hi) continue;
      if (!low) {
        low = lo;
        high = hi;
        continue;
      }
      low = CadXyz{std::min(low->x, lo->x), std::min(low->y, lo->y), 0};
      high = CadXyz{std::max(high->x, hi->x), std::max(high->y, hi->y), 0};
    }
    if (low) take(*low, *high);
  });
  return extents;
}

DrawingExtents CadPicking::VbaExtents() {
  DrawingExtents extents;
  const QString out = ExchangeFile(QStringLiteral("Kadrix_out.tmp"));
  const QString end = ExchangeFile(QStringLiteral("Kadrix_end.tmp"));
  RemoveFile(out);
  RemoveFile(end);
  if (link_.Exchange().RunVbaMacro(QStringLiteral("ThisDrawing.GetDrawingBoundingBox")) >= kDone) {
    const QString info = FillPercentS(Message("msg30a"), {link_.cadName});
    const QString timeOut = FillPercentS(Message("msg30b"), {link_.cadName});
    if (WaitForFile(end.toStdString(), WaitFileMode::Exists, info.toStdString(),
                    WaitMode::DialogAfterLoop, times.vbaSeconds, timeOut.toStdString()) ==
        kWaitFileExists) {
      const auto lines = ReadAnswerLines(out);
      if (const auto e = lines ? ParseVbaBoundingBoxAnswer(*lines) : std::nullopt)
        extents = {e->xMin <= e->xMax && e->yMin <= e->yMax, e->xMin, e->yMin, e->xMax, e->yMax};
    }
  }
  RemoveFile(out);
  RemoveFile(end);
  return extents;
}

int CadPicking::DetermineCollectionBase() {
  // A collection that answers for index 0 counts from 0.
  const bool fromZero = Guarded([&] {
    if (Ole().Get(link_.space, QStringLiteral("Count")).ToInteger(0) < 1)
      throw AutomationError(LinkError::Failed, QStringLiteral("empty"));
    Ole().Call(link_.space, QStringLiteral("Item"), {0});
  });
  link_.collectionBase = fromZero ? 0 : 1;
  return link_.collectionBase;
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
        const int base = DetermineCollectionBase();
        const qint64 count = a.Get(link_.space, QStringLiteral("Count")).ToInteger(0);
        if (count < 1) return;
        const Variant item = a.Call(link_.space, QStringLiteral("Item"), {(count - 1) / 2 + base});
        const Variant box = a.Call(item, QStringLiteral("GetBoundingBox"), {Variant(), Variant()});
        if (const auto low = PointOf(Out(box, 0))) {
          y = low->x;
          x = low->y;
        }
      });
    } else {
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
