/*
 * Drives a list of drawings through the CAD link one file at a time, and implements the
 * link-backed side of DrawingFiles. RunDrawingList opens the link connection once. For each row it
 * then makes an optional backup and calls KeepsChanges, Open, TransformOpenDrawing, and then
 * SaveAndClose, or CloseUnsaved after an abort; each step writes a status first and reports it
 * through onStatus. LinkDrawingFiles branches on the link's platform code: MicroStation()
 * platforms go to the design-copy methods, SavesAndCloses() platforms use the application's
 * Documents collection and the attached doc, and any other platform opens through the exchange and
 * has nothing to save. The run stops at the first lost link or abort, and later rows keep the
 * status they had.
 */
#include "cadtransform/DrawingListRun.h"

#include <QFile>
#include <QFileInfo>

#include "cadlink/Automation.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadtransform/ProgramAnswers.h"

namespace velmora::cadtransform {
namespace {

using cadlink::AutomationError;
using cadlink::Variant;

// An empty first path never matches, so a program that names no active drawing counts as not
// having opened it. Both sides go through absoluteFilePath, so a relative and an absolute spelling
// of one file compare equal, but the text must match exactly, letter case included.
bool SamePath(const QString& a, const QString& b) {
  return !a.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Copies over an older copy; a failure is not reported.
void BackUp(const QString& path) {
  const QString copy = path + QStringLiteral(".bak");
  // QFile::copy will not overwrite an existing file, so the old copy goes first; for example,
  // plan.dwg is copied to plan.dwg.bak.
  QFile::remove(copy);
  QFile::copy(path, copy);
}

}  // namespace

// Only platform codes 12 and 21 get Documents.Open with Save and Close; for any other platform
// that is not MicroStation(), SaveAndClose has nothing to do.
bool LinkDrawingFiles::SavesAndCloses() const { return link_.platform == 12 || link_.platform == 21; }

// Platform codes 1 and 2 take the design-copy path in Open, SaveAndClose and CloseUnsaved.
bool LinkDrawingFiles::MicroStation() const { return link_.platform == 1 || link_.platform == 2; }

bool LinkDrawingFiles::Open(const QString& path) {
  if (MicroStation()) return OpenDesign(path);
  // The drawing that is active afterwards must be that file: otherwise the one
  // open before would be transformed a second time.
  if (SavesAndCloses() && !link_.app.IsEmpty()) {
    try {
      const Variant documents = automation_.Get(link_.app, QStringLiteral("Documents"));
      automation_.Call(documents, QStringLiteral("Open"), {Variant(path)});
    } catch (const AutomationError&) {
      return false;
    }
    // Attaching again refreshes link_.doc, so the FullName asked for below belongs to the drawing
    // just opened; a result below 1 fails the open.
    if (link_.AttachAutomationObjects() < 1) return false;
    try {
      return SamePath(automation_.Get(link_.doc, QStringLiteral("FullName")).ToString(), path);
    } catch (const AutomationError&) {
      return false;
    }
  }
  return OpenAndConfirm(path);
}

// OpenDrawing's own result is not used; success is judged only by the exchange naming `path` as
// the active drawing afterwards.
bool LinkDrawingFiles::OpenAndConfirm(const QString& path) {
  cadlink::CadExchange& exchange = link_.Exchange();
  exchange.OpenDrawing(path);
  return SamePath(exchange.GetActiveDrawingName(), path);
}

// `saved` is set only after Save returns. An error from Save therefore closes the drawing unsaved
// and returns false, while an error from Close after a good Save still returns true. Without an
// attached doc, a quick save and a close are typed, and the call counts as saved when
// SendCadCommand returns more than 0.
bool LinkDrawingFiles::SaveAndClose() {
  if (MicroStation()) return DesignWritten();
  if (!SavesAndCloses()) return true;
  // The connection is closed at the end only when this call opened it.
  const bool opened = link_.OpenCadConnection();
  bool saved = false;
  if (!link_.doc.IsEmpty()) {
    try {
      automation_.Call(link_.doc, QStringLiteral("Save"));
      saved = true;
      automation_.Call(link_.doc, QStringLiteral("Close"), {Variant(false)});
    } catch (const AutomationError&) {
      if (!saved) CloseUnsaved();
    }
  } else {
    saved = link_.Exchange().SendCadCommand(QStringLiteral("(command \"_qsave\")\r(command \"_CLOSE\")\r"),
                                            true) > 0;
  }
  if (opened) link_.CloseCadConnection();
  return saved;
}

// For platforms other than MicroStation() the result is always true: Close(false) drops the
// changes, and errors are ignored because nothing was saved. MicroStation() platforms report
// whether the design copy was put back.
bool LinkDrawingFiles::CloseUnsaved() {
  if (MicroStation()) return PutDesignBack();
  if (!SavesAndCloses()) return true;
  const bool opened = link_.OpenCadConnection();
  try {
    if (!link_.doc.IsEmpty()) automation_.Call(link_.doc, QStringLiteral("Close"), {Variant(false)});
  } catch (const AutomationError&) {
  }
  if (opened) link_.CloseCadConnection();
  return true;
}

bool LinkDrawingFiles::ProgramAnswers() { return CadProgramAnswers(link_, automation_); }

DrawingListOutcome RunDrawingList(DrawingTransformContext& context, DrawingFiles& files,
                                  std::vector<DrawingListRow>& rows, const DrawingListSettings& settings,
                                  const std::function<void(std::size_t)>& onStatus) {
  DrawingListOutcome outcome;
  // An empty abort test never stops the run.
  const auto aborted = [&context] { return context.aborted && context.aborted(); };
  const auto status = [&](std::size_t row, const char* text) {
    rows[row].status = QString::fromUtf8(text);
    if (onStatus) onStatus(row);
  };
  cadlink::CadLink& link = context.link;
  link.EnsureCadLink();
  // Opened once for the whole list and closed at the end only when this call opened it.
  const bool opened = link.OpenCadConnection();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (aborted()) {
      outcome.aborted = true;
      break;
    }
    status(row, kStatusOpening);
    // The backup is made before KeepsChanges, so even a row skipped as not saved gets its .bak
    // copy of the untouched file.
    if (settings.backupCopies) BackUp(rows[row].path);
    if (!files.KeepsChanges(rows[row].path)) {
      status(row, kStatusNotSaved);
      continue;
    }
    if (!files.Open(rows[row].path)) {
      // A failed open ends the run only when the program no longer answers; otherwise the row
      // reads not opened and the next row is tried.
      if (!files.ProgramAnswers()) {
        status(row, kStatusLinkLost);
        outcome.linkLost = true;
        break;
      }
      status(row, kStatusNotOpened);
      continue;
    }
    status(row, kStatusTransforming);
    const DrawingTransformReport report = TransformOpenDrawing(context);
    if (report.lost) {
      // LeftByTheProgram picks between a plain lost-link status and the one that says the drawing
      // is partly transformed.
      status(row, files.LeftByTheProgram() ? kStatusLinkLost : kStatusLinkLostPartly);
      outcome.linkLost = true;
      break;
    }
    if (report.aborted) {
      // Half a drawing is never saved: it is closed as it is on disk.
      status(row, files.CloseUnsaved() ? kStatusAborted : kStatusAbortedPartly);
      outcome.aborted = true;
      break;
    }
    // A failed save does not end the run: the row reads not saved and the list goes on.
    if (!files.SaveAndClose()) {
      status(row, kStatusNotSaved);
      continue;
    }
    status(row, kStatusDone);
    // `done` counts only the rows that reached kStatusDone.
    ++outcome.done;
  }
  if (opened) link.CloseCadConnection();
  return outcome;
}

}  // namespace velmora::cadtransform
