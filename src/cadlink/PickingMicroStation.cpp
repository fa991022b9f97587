// MicroStation: the point, fence and element macros and their answer files.
#include "cadlink/CadPicking.h"

#include "cadlink/CadExchange.h"
#include "cadlink/PickingFiles.h"
#include "cadlink/PickingSupport.h"
#include "cadlink/PickingTexts.h"

namespace velmora::cadlink {

using namespace picking;

namespace {

constexpr int kOleMacroPauseMs = 100;  // before a MicroStation pick macro runs
constexpr int kDdeMacroPauseMs = 300;
const char kElementWaitText[] = "Wskaż element, lub kliknij przerwij aby zakończyć.";

}  // namespace

// Waits the OLE or DDE pause before running the macro; success is a run result of at least kDone.
bool CadPicking::StartPickMacro(const QStringList& macro) {
  Pause(OverOle() ? kOleMacroPauseMs : kDdeMacroPauseMs);
  return link_.Exchange().RunBasicMacro(macro, false) >= kDone;
}

// The point macro gets two files, one for the coordinates and a status file with the same name
// plus "_", and the wait is on the status file.
PickedPoint CadPicking::MicroStationPoint(const QString& prompt) {
  const QString cleaned = MicroStationPrompt(prompt);
  CadExchange& exchange = link_.Exchange();
  exchange.SendCadCommand(QStringLiteral("nocommand"), false);
  link_.ActivateCadWindow();
  const QString coordinates = PickAnswerPath();
  if (coordinates.isEmpty()) return {};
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
  // A status that reads "break" in any case is a cancelled pick: no point is returned and the
  // command is not reset.
  if (statusLines && !statusLines->isEmpty() &&
      statusLines->first().trimmed().compare(QLatin1String("break"), Qt::CaseInsensitive) == 0) {
    RemoveFile(coordinates);
    return result;
  }
  // Coordinates are read only when the status file was readable; an unparsable coordinate file
  // leaves the failed result.
  if (statusLines) {
    const auto lines = ReadAnswerLines(coordinates);
    if (const auto p = lines ? ParseBasicPointAnswer(*lines) : std::nullopt) result = FromCad(*p);
  }
  RemoveFile(coordinates);
  // Reached both when a point was read and when it was not.
  exchange.ResetCadCommand(true);
  return result;
}

std::optional<CadCorners> CadPicking::MicroStationFence(const QString& prompt) {
  const QString cleaned = MicroStationPrompt(prompt);
  link_.ActivateCadWindow();
  const QString base = PickAnswerPath();
  if (base.isEmpty()) return {};
  // Fence and element picks use base.tmp for the coordinates and base_.tmp as the marker the wait
  // watches.
  const QString coordinates = base + QStringLiteral(".tmp");
  const QString marker = base + QStringLiteral("_.tmp");
  RemoveFile(coordinates);
  RemoveFile(marker);
  if (!StartPickMacro(FenceMacro(cleaned, coordinates, marker))) return std::nullopt;
  std::optional<CadCorners> corners;
  // The fence waits the macro time rather than the pick time, and resets the command only when
  // that wait runs out.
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

PickedElement CadPicking::MicroStationElement(const QString& prompt) {
  const QString cleaned = MicroStationPrompt(prompt);
  link_.ActivateCadWindow();
  const QString base = PickAnswerPath();
  if (base.isEmpty()) return {};
  const QString coordinates = base + QStringLiteral(".tmp");
  const QString marker = base + QStringLiteral("_.tmp");
  RemoveFile(coordinates);
  RemoveFile(marker);
  PickedElement result;
  if (!StartPickMacro(ElementMacro(cleaned, coordinates, marker))) return result;
  // No time-out text is given here; when the wait does not end, no coordinates are read and no
  // command is reset.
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
  // x and y are stored swapped, as in the AutoCAD element pick.
  result.x = answer->y;
  result.y = answer->x;
  result.z = answer->z;
  return result;
}

}  // namespace velmora::cadlink
