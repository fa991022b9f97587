#pragma once
// The list of FreeCAD drawings (FCStd) transformed without FreeCAD's window:
// one freecadcmd runs a script written here (it names the listed files and
// starts the add-on's batch module, tools/freecad/VelmoraLink/VelmoraLinkBatch.py)
// and answers one request a line: open a drawing and list its elements in
// full precision, write the transformed elements and save, close unsaved.
// The transformation itself stays here (TransformFreeCadElement), so the list
// gives what the open drawing gives. The add-on saves through a companion
// file and a rename: a drawing on disk is either as it was or complete.
// DXF files are never given to FreeCAD (its DXF export rounds to six digits);
// they stay with the program's own DXF rewriter.
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <optional>
#include <vector>

#include "cadtransform/DrawingListRun.h"

namespace velmora::cadtransform {

// Row statuses of the FreeCAD list beside those of DrawingListRun.h.
// The ".bak" copy asked for could not be made: the file is left untouched.
inline constexpr const char* kStatusNoBackup = "Nie utworzono kopii pliku (*.bak)";

struct FreeCadBatchSettings {
  QString program = QStringLiteral("freecadcmd");
  QString addonFolder;  // empty: cadlink::FreeCadAddonSourceFolder()
  int startMs = 60000;     // freecadcmd up to its first answer
  int requestMs = 600000;  // one drawing opened, or written and saved
};

// The script freecadcmd runs: the add-on folder and the files as Python bytes
// literals (a quote, a backslash, a blank or a letter of any alphabet in a
// name cannot change what the script does).
QString FreeCadBatchScript(const QString& addonFolder, const std::vector<QString>& files);

// One freecadcmd speaking the batch protocol.
class FreeCadBatchProcess {
 public:
  explicit FreeCadBatchProcess(FreeCadBatchSettings settings);
  ~FreeCadBatchProcess();
  FreeCadBatchProcess(const FreeCadBatchProcess&) = delete;
  FreeCadBatchProcess& operator=(const FreeCadBatchProcess&) = delete;

  // Writes the script and starts freecadcmd; false (and error()) when it does
  // not answer its hello with the add-on version this program speaks.
  bool Start(const std::vector<QString>& files);
  // The answer to `request`, or nothing when freecadcmd ended, broke the
  // protocol or did not answer in time (then it is stopped and error() says why).
  std::optional<QJsonObject> Request(const QJsonObject& request, int ms);
  // Ends freecadcmd (quit, then kill when it does not go).
  void Stop();
  // Asked while an answer is awaited: when it says stop, freecadcmd is killed
  // (its saves go through a companion file, so no drawing is left half written)
  // and the request gives nothing with aborted() set.
  void SetAbortTest(AbortTest aborted) { aborted_ = std::move(aborted); }
  bool aborted() const { return wasAborted_; }
  const QString& error() const { return error_; }
  qint64 ProcessId() const { return process_.processId(); }

 private:
  std::optional<QJsonObject> ReadAnswer(int ms);
  void Fail(const QString& why);

  FreeCadBatchSettings settings_;
  QProcess process_;
  QByteArray buffer_;
  QString script_;
  QString error_;
  AbortTest aborted_;
  bool wasAborted_ = false;
};

// Runs every row in order with the statuses of DrawingListRun.h: a drawing
// that does not open is "Nie otwarto pliku" and the list goes on; one whose
// save fails is "Nie zapisano pliku" (its file as it was); an abort inside a
// drawing, or while freecadcmd opens or saves it, leaves it as it is on disk
// ("Przerwano transformację"); a freecadcmd that
// ends or stops answering ends the run ("Utracono połączenie z programem CAD").
// A ".bak" copy is made before a file is opened when asked; a file whose copy
// fails is left untouched. outcome.message says why a run could not start or
// was lost.
DrawingListOutcome RunFreeCadDrawingList(PointTransform& transform,
                                         const DrawingTransformOptions& options,
                                         const AbortTest& aborted, std::vector<DrawingListRow>& rows,
                                         const DrawingListSettings& settings,
                                         const FreeCadBatchSettings& batch = {},
                                         const std::function<void(std::size_t row)>& onStatus = {});

}  // namespace velmora::cadtransform
