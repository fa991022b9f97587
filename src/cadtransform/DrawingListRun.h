#pragma once
// A list of drawing files transformed one after another in the CAD program:
// each is opened, transformed in place and, in the AutoCAD family, saved and
// closed; MicroStation writes every change to the design file as it is made.
// The rows' statuses follow the run; an optional ".bak" copy is made before a
// file is opened.
#include <QString>
#include <functional>
#include <vector>

#include "cadtransform/DesignFileCopy.h"
#include "cadtransform/DrawingTransform.h"

namespace velmora::cadtransform {

// Row statuses.
inline constexpr const char* kStatusOpening = "Otwieranie pliku...";
inline constexpr const char* kStatusTransforming = "Transformowanie...";
inline constexpr const char* kStatusDone = "Gotowe";
inline constexpr const char* kStatusAborted = "Przerwano transformację";
// A drawing the CAD program did not open (the rest of the list goes on).
inline constexpr const char* kStatusNotOpened = "Nie otwarto pliku";
// A transformed drawing the CAD program could not save: the file is as it was.
inline constexpr const char* kStatusNotSaved = "Nie zapisano pliku";
// The CAD program stopped answering: the run ends.
inline constexpr const char* kStatusLinkLost = "Utracono połączenie z programem CAD";
// A drawing stopped part of the way whose file could not be put back as it
// was (MicroStation had already written some of its changes).
inline constexpr const char* kStatusAbortedPartly = "Przerwano transformację, rysunek przetransformowany częściowo";
inline constexpr const char* kStatusLinkLostPartly =
    "Utracono połączenie z programem CAD, rysunek przetransformowany częściowo";

struct DrawingListRow {
  QString path;    // full path
  QString status;  // empty until the row has been run
};

struct DrawingListOutcome {
  bool aborted = false;
  bool linkLost = false;
  int done = 0;
  QString message;  // why the run could not start or was lost, when there is more to say
};

// The CAD program's side of the list: how a file is opened, saved and closed.
class DrawingFiles {
 public:
  virtual ~DrawingFiles() = default;
  // True when `path` is then the active drawing.
  virtual bool Open(const QString& path) = 0;
  // Saves the active drawing in place and closes it; false when the save failed
  // (the drawing is then closed unsaved and its file left as it was).
  virtual bool SaveAndClose() = 0;
  // Closes the active drawing, dropping its changes; true when its file is as it was.
  virtual bool CloseUnsaved() = 0;
  // False for a file the CAD program would open read-only and keep nothing of,
  // as it writes as it goes: it is not transformed.
  virtual bool KeepsChanges(const QString& /*path*/) { return true; }
  // The CAD program stopped answering in the middle of the active drawing:
  // true when its file is as it was.
  virtual bool LeftByTheProgram() { return true; }
  // Whether the CAD program still answers (asked when a file did not open).
  virtual bool ProgramAnswers() { return true; }
};

// The AutoCAD family and MicroStation through the link (ActiveX where there
// is an application object, the command line otherwise).
class LinkDrawingFiles : public DrawingFiles {
 public:
  LinkDrawingFiles(cadlink::CadLink& link, cadlink::Automation& automation)
      : link_(link), automation_(automation) {}
  bool Open(const QString& path) override;
  bool SaveAndClose() override;
  bool CloseUnsaved() override;
  bool KeepsChanges(const QString& path) override;
  bool LeftByTheProgram() override;
  bool ProgramAnswers() override;

 private:
  bool SavesAndCloses() const;
  bool MicroStation() const;
  // MicroStation (MicroStationDesignFiles.cpp): the design opened through the
  // exchange, its private copy taken first and put back when it is stopped.
  bool OpenAndConfirm(const QString& path);
  bool OpenDesign(const QString& path);
  bool DesignWritten();
  bool PutDesignBack();
  cadlink::CadLink& link_;
  cadlink::Automation& automation_;
  DesignFileCopy designCopy_;
};

struct DrawingListSettings {
  bool backupCopies = false;  // "&Twórz kopie transformowanych plików (*.bak)"
};

// Runs every row in order (selected or not) until the abort test says stop
// before a row. Each drawing ends transformed and saved ("Gotowe") or as it
// is on disk: one aborted in the middle ("Przerwano transformację") is closed
// unsaved (MicroStation's design file is put back), and the status says so
// when that could not be done. A CAD program that stops answering ends the
// run. `onStatus(row)` is told of every status change at once.
DrawingListOutcome RunDrawingList(DrawingTransformContext& context, DrawingFiles& files,
                                  std::vector<DrawingListRow>& rows, const DrawingListSettings& settings,
                                  const std::function<void(std::size_t row)>& onStatus = {});

}  // namespace velmora::cadtransform
