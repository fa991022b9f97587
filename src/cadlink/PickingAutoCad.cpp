// The AutoCAD family: the LISP pick routines, the Utility object, extents
// from system variables, entity by entity or from the VBA bounding box.
#include "cadlink/CadPicking.h"

#include "cadlink/CadExchange.h"
#include "cadlink/LinkTexts.h"
#include "cadlink/PickingFiles.h"
#include "cadlink/PickingSupport.h"
#include "cadlink/PickingTexts.h"
#include "common/WaitForFile.h"

namespace velmora::cadlink {

using namespace picking;

namespace {

// Compared with the link's version code to tell LispPickCommand whether this is the
// kNanoCadVersion program.
constexpr int kNanoCadVersion = 250;
constexpr int kGstarCad2010Version = 222;  // picks elements by LISP only
const char kElementTimeOutText[] = "Czekam na kliknięcie elementu.";

}  // namespace

// Cancels any running command, loads the pick routine through LISP, then starts it and waits for
// its answer file. The routine's flag becomes true only after the LISP run succeeds, so a failed
// load is tried again on the next pick. Returns the answer's lines, or nothing on a failed step, a
// timeout or an unreadable file.
std::optional<QStringList> CadPicking::RunLispPick(int routine, const QString& prompt,
                                                   const QString& timeOutText) {
  const auto kind = static_cast<LispPickRoutine>(routine);
  // Point and Rectangle have their own flags; any other routine uses the element flag.
  bool& loaded = kind == LispPickRoutine::Point       ? pointRoutineLoaded_
                 : kind == LispPickRoutine::Rectangle ? rectangleRoutineLoaded_
                                                      : elementRoutineLoaded_;
  CadExchange& exchange = link_.Exchange();
  if (exchange.SendCadCommand(QString(), true) != kDone) return std::nullopt;
  const QString answer = PickAnswerPath();
  if (answer.isEmpty()) return std::nullopt;
  if (exchange.RunLisp(LispPickText(kind, prompt, answer, loaded)) < kDone) return std::nullopt;
  loaded = true;
  // A stale answer from an earlier pick is removed before the pick command goes out, so the wait
  // only sees this pick's file.
  RemoveFile(answer);
  const bool nanoCad = link_.versionCode == kNanoCadVersion;
  exchange.SendCadCommand(LispPickCommand(kind, link_.cancelPrefix, nanoCad), false);
  if (!WaitForAnswer(answer, prompt, times.pickSeconds, timeOutText)) {
    RemoveFile(answer);
    // The command is reset only on a timeout; a finished pick skips the reset.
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

PickedPoint CadPicking::AutoCadOlePoint(const QString& prompt) {
  Automation& a = Ole();
  QString text = prompt;
  // A prompt without a closing CR gets " \r" appended: "Pick point" becomes "Pick point \r".
  if (!text.endsWith(u'\r')) text += QStringLiteral(" \r");
  link_.ActivateCadWindow();
  PickedPoint result;
  Guarded([&] {
    a.Call(link_.utility, QStringLiteral("Prompt"), {text});
    if (const auto p = PointOf(a.Call(link_.utility, QStringLiteral("GetPoint")))) result = FromCad(*p);
  });
  return result;
}

PickedElement CadPicking::AutoCadElement(const QString& prompt) {
  CadExchange& exchange = link_.Exchange();
  exchange.SendCadCommand(link_.cancelPrefix, false);
  link_.ActivateCadWindow();
  PickedElement result;
  // GetEntity is used only for AutoCAD over OLE, without library points and not with the
  // kGstarCad2010Version code; every other case goes straight to the LISP routine.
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
        // x and y are stored swapped: result.x takes the CAD y and result.y the CAD x.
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
    // A cancelled GetEntity ends the pick; any other error, or a reply without a handle or point,
    // falls through to the LISP routine.
    if (cancelled) return result;
  }
  const auto lines = RunLispPick(static_cast<int>(LispPickRoutine::Element), prompt,
                                 QString::fromUtf8(kElementTimeOutText));
  const auto answer = lines ? ParseLispElementAnswer(*lines) : std::nullopt;
  if (!answer) return result;
  result.result = 1;
  result.handle = answer->handle;
  // The LISP answer is swapped the same way as the OLE reply; z is not set here.
  result.x = answer->y;
  result.y = answer->x;
  return result;
}

DrawingExtents CadPicking::AutoCadOleExtents() {
  Automation& a = Ole();
  DrawingExtents extents;
  auto take = [&](const CadXyz& low, const CadXyz& high) {
    // The extents are valid only when low is at or below high on both axes, and the fields take y
    // before x: low (10, 20) and high (30, 40) give {true, 20, 10, 40, 30}.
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
  // Without EXTMIN and EXTMAX, the extents are built as the union of every entity's bounding box
  // in the space.
  if (fromVariables) return extents;
  Guarded([&] {
    const int base = DetermineCollectionBase();
    const qint64 count = a.Get(link_.space, QStringLiteral("Count")).ToInteger(0);
    std::optional<CadXyz> low, high;
    // Indexes run from the base over count items: base 1 with count 3 asks for items 1 to 3, and
    // base 0 asks for 0 to 2.
    for (qint64 i = base; i <= count - 1 + base; ++i) {
      const Variant item = a.Call(link_.space, QStringLiteral("Item"), {i});
      const Variant box = a.Call(item, QStringLiteral("GetBoundingBox"), {Variant(), Variant()});
      const auto lo = PointOf(Out(box, 0)), hi = PointOf(Out(box, 1));
      // An entity with no bounding box is skipped; z is dropped from the union.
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
  if (out.isEmpty() || end.isEmpty()) return extents;
  RemoveFile(out);
  // Both fixed files are removed first, so an end file left by an earlier run cannot end the wait
  // early.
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
    // An empty collection throws, so it is taken as counting from 1, as is one whose Item(0)
    // fails; the result is also kept on the link.
    if (Ole().Get(link_.space, QStringLiteral("Count")).ToInteger(0) < 1)
      throw AutomationError(LinkError::Failed, QStringLiteral("empty"));
    Ole().Call(link_.space, QStringLiteral("Item"), {0});
  });
  link_.collectionBase = fromZero ? 0 : 1;
  return link_.collectionBase;
}

}  // namespace velmora::cadlink
