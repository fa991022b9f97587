// MicroStation's side of a list of drawing files. MicroStation keeps one
// design file open and writes every change to it as it is made: nothing is
// saved at the end, a read-only design keeps nothing, and a drawing stopped
// part of the way is already partly changed on disk. So each design is copied
// privately before it is opened; when the run stops inside it, MicroStation is
// made to let go of the file (it opens a second copy), the first copy is put
// back in the file's place, and the file is opened again as it was.
#include <QFileInfo>

#include "cadlink/Automation.h"
#include "cadlink/CadLink.h"
#include "cadtransform/DrawingListRun.h"

namespace velmora::cadtransform {

bool LinkDrawingFiles::KeepsChanges(const QString& path) {
  if (!MicroStation()) return true;
  // A design without any write permission in its mode is opened read-only,
  // by any user (the mode, not only what this user may do).
  const QFileInfo file(path);
  constexpr QFile::Permissions kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  return !file.exists() || (file.isWritable() && (file.permissions() & kAnyWrite));
}

bool LinkDrawingFiles::OpenDesign(const QString& path) {
  // A file that cannot even be copied is not opened: it could not be put back.
  if (!designCopy_.Take(path)) return false;
  if (OpenAndConfirm(path)) return true;
  designCopy_.Drop();
  return false;
}

bool LinkDrawingFiles::DesignWritten() {
  bool written = true;
  // MicroStation V8 is asked to save as well: its design file then holds every
  // change, and a design it cannot write says so.
  if (link_.platform == 2 && link_.settings.useAxAuto && link_.app.IsObject()) {
    const bool opened = link_.OpenCadConnection();
    try {
      automation_.Call(automation_.Get(link_.app, QStringLiteral("ActiveDesignFile")), QStringLiteral("Save"));
    } catch (const cadlink::AutomationError&) {
      written = false;
    }
    if (opened) link_.CloseCadConnection();
  }
  if (!written) PutDesignBack();
  designCopy_.Drop();
  return written;
}

bool LinkDrawingFiles::PutDesignBack() {
  if (!designCopy_.Taken()) return false;
  const bool opened = link_.OpenCadConnection();
  const QString design = designCopy_.DesignPath();
  // MicroStation lets go of a design file when it opens another: a second
  // copy, which shows the drawing as it was meanwhile (the first stays as
  // MicroStation never saw it).
  const QString standIn = designCopy_.StandIn();
  const bool letGo = !standIn.isEmpty() && OpenAndConfirm(standIn);
  const bool restored = letGo && designCopy_.PutBack();
  if (letGo) OpenAndConfirm(design);
  if (opened) link_.CloseCadConnection();
  if (restored)
    designCopy_.Drop();
  else
    designCopy_.Keep();
  return restored;
}

bool LinkDrawingFiles::LeftByTheProgram() {
  if (!MicroStation()) return true;
  // MicroStation no longer answers: it can be asked for nothing, and the copy
  // goes back in the file's place at once.
  const bool restored = designCopy_.PutBack();
  if (restored)
    designCopy_.Drop();
  else
    designCopy_.Keep();
  return restored;
}

}  // namespace velmora::cadtransform
