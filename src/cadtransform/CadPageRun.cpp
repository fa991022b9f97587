/*
 * Runs the "Start !" of the CAD page: the prepare hook, the link check, the summary and
 * confirmation, the list checks, then freezing the transformation. It then takes one of three
 * routes: the open drawing, a FreeCAD list, or a list through the CAD link. A single closing
 * message follows. The topmost hook takes the window out of the top band before each dialog and
 * restores it on every exit after that. The abort flag file is removed before and after the run.
 */
#include "cadtransform/CadPageRun.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/LispOnlyLink.h"
#include "cadlink/Platforms.h"
#include "cadtransform/FreeCadBatch.h"
#include "common/FileHelpers.h"
#include "common/UserDialogs.h"
#include "files/FileBatch.h"

namespace velmora::cadtransform {
namespace {

// Marks the run for the abort window and starts it; the marker goes when the run ends.
class AbortWindow {
 public:
  // The run marker is written before the cancel window starts, and the window is given the names
  // of the marker and abort flag files.
  explicit AbortWindow(cadlink::CadLink& link) {
    WriteTextFile(".\n", RunMarkerPath().toStdString());
    link.Exchange().StartCancelWindow(QString::fromUtf8(kCancelWindowCaption),
                                      QString::fromUtf8(kCancelWindowButton),
                                      QString::fromLatin1(kRunMarkerFile),
                                      QString::fromLatin1(kAbortFlagFile), false);
  }
  // The destructor removes the marker, so it also goes when a route leaves by an exception.
  ~AbortWindow() { QFile::remove(RunMarkerPath()); }
};

}  // namespace

CadPageOutcome RunCadPage(cadlink::CadLink& link, cadlink::Automation& automation, UserDialogs& dialogs,
                          const CadPageRequest& request, std::vector<DrawingListRow>& rows,
                          const CadPageHooks& hooks) {
  CadPageOutcome outcome;
  const auto topmost = [&hooks](bool restore) {
    if (hooks.topmost) hooks.topmost(restore);
  };
  // A failed prepare returns with ran false and shows nothing here; PrepareTransformation shows
  // its own errors.
  if (hooks.prepare && !hooks.prepare()) return outcome;
  link.EnsureCadLink();
  // With platform 0 the run ends before any question is asked.
  if (link.platform == 0) return outcome;

  std::string summary = hooks.summary ? hooks.summary() : std::string();
  if (!request.fileList) {
    const QString name = link.Exchange().GetActiveDrawingName();
    if (!name.isEmpty()) {
      summary += std::string(kLineBreak) + kDrawingNameLabel + QFileInfo(name).fileName().toStdString() +
                 kLineBreak;
    }
  }
  topmost(false);
  // Any answer but Yes ends the run with ran false.
  if (dialogs.AskYesCancel(summary + kLineBreak + kContinueQuestion) != DialogAnswer::Yes) {
    topmost(true);
    return outcome;
  }
  if (request.fileList) {
    // Opening, saving and closing each file needs the program's objects.
    const QString refusal = cadlink::RefuseForLispOnly(link, cadlink::LinkRoute::ObjectModel);
    if (!refusal.isEmpty()) {
      dialogs.ShowWarning(refusal.toStdString());
      topmost(true);
      return outcome;
    }
    if (rows.empty()) {
      dialogs.ShowInformation(kEmptyListMessage);
      topmost(true);
      return outcome;
    }
    // A row with a non-empty status counts as already run and brings a second, warning-style
    // question.
    const bool anyRun = std::any_of(rows.begin(), rows.end(), [](const DrawingListRow& r) { return !r.status.isEmpty(); });
    if (anyRun && dialogs.AskYesCancel(kListHasDoneFilesQuestion, {}, MessageIcon::Warning) != DialogAnswer::Yes) {
      topmost(true);
      return outcome;
    }
  }
  // Without a frozen transformation nothing starts; the context below refers to *frozen, which
  // lives until this function returns.
  const std::unique_ptr<PointTransform> frozen = hooks.freeze ? hooks.freeze() : nullptr;
  if (!frozen) {
    topmost(true);
    return outcome;
  }
  const AbortTest aborted = hooks.aborted ? hooks.aborted : AbortFlagTest();
  // A flag left from an earlier run would stop this one at once, so it is removed first.
  QFile::remove(AbortFlagPath());
  DrawingTransformContext context{link,    automation,           *frozen, request.options,
                                  aborted, request.windowHandle, hooks.servedPoints};
  outcome.ran = true;
  QString listMessage;  // why a list run stopped, when there is more to say
  {
    if (!request.fileList) {
      std::unique_ptr<AbortWindow> window;
      // The open drawing gets the abort window only on platforms 12 and 21.
      if (link.platform == 12 || link.platform == 21) window = std::make_unique<AbortWindow>(link);
      outcome.report = TransformOpenDrawing(context);
      outcome.linkLost = outcome.report.lost;
    } else if (link.platform == cadlink::kFreeCad) {
      // FreeCAD's drawings go through freecadcmd, without its window.
      AbortWindow window(link);
      const DrawingListOutcome list =
          RunFreeCadDrawingList(*frozen, request.options, aborted, rows, {request.backupCopies}, {}, hooks.onStatus);
      outcome.linkLost = list.linkLost;
      listMessage = list.message;
    } else {
      const bool opened = link.OpenCadConnection();
      AbortWindow window(link);
      LinkDrawingFiles files(link, automation);
      const DrawingListOutcome list = RunDrawingList(context, files, rows, {request.backupCopies}, hooks.onStatus);
      outcome.linkLost = list.linkLost;
      if (opened) link.CloseCadConnection();
    }
  }
  // The abort test is asked once more after the run, so a late stop still counts.
  outcome.aborted = outcome.report.aborted || aborted();
  topmost(false);
  // Only one message is shown, in this order: refusal, lost link with the list's reason, lost
  // link, partly done drawing, aborted, finished.
  if (!outcome.report.refusal.isEmpty()) dialogs.ShowWarning(outcome.report.refusal.toStdString());
  else if (outcome.linkLost && !listMessage.isEmpty()) dialogs.ShowWarning(listMessage.toStdString());
  else if (outcome.linkLost) dialogs.ShowWarning(kRunLinkLostMessage);
  else if (outcome.aborted && !request.fileList && !outcome.report.Untouched())
    dialogs.ShowWarning(std::string(kRunAbortedMessage) + kLineBreak + kDrawingPartlyDoneMessage);
  else if (outcome.aborted) dialogs.ShowWarning(kRunAbortedMessage);
  else dialogs.ShowInformation(kRunFinishedMessage);
  topmost(true);
  QFile::remove(AbortFlagPath());
  return outcome;
}

}  // namespace velmora::cadtransform
