#pragma once
// A list of drawing files transformed one after another in the CAD program:
// each is opened, transformed in place and, in the AutoCAD family, saved and
// closed. The rows' statuses follow the run; an optional ".bak" copy is made
// before a file is opened.
#include <QString>
#include <functional>
#include <vector>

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
  // Closes the active drawing, dropping its changes.
  virtual void CloseUnsaved() = 0;
};

// The AutoCAD family and MicroStation through the link (ActiveX where there
// is an application object, the command line otherwise).
class LinkDrawingFiles : public DrawingFiles {
 public:
  LinkDrawingFiles(cadlink::CadLink& link, cadlink::Automation& automation)
      : link_(link), automation_(automation) {}
  bool Open(const QString& path) override;
  bool SaveAndClose() override;
  void CloseUnsaved() override;

 private:
  bool SavesAndCloses() const;
  cadlink::CadLink& link_;
  cadlink::Automation& automation_;
};

struct DrawingListSettings {
  bool backupCopies = false;  // "&Twórz kopie transformowanych plików (*.bak)"
};

// Runs every row in order (selected or not) until the abort test says stop
// before a row. Each drawing ends transformed and saved ("Gotowe") or as it
// is on disk: one aborted in the middle ("Przerwano transformację") is closed
// unsaved. `onStatus(row)` is told of every status change at once.
DrawingListOutcome RunDrawingList(DrawingTransformContext& context, DrawingFiles& files,
                                  std::vector<DrawingListRow>& rows, const DrawingListSettings& settings,
                                  const std::function<void(std::size_t row)>& onStatus = {});

}  // namespace velmora::cadtransform
