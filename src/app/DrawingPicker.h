#pragma once
// What the main window takes from the drawing open in the CAD program: a
// clicked point, a rectangle, the view moved to a point, a sample point for
// the system recognition, and the points dump of chosen elements. The program reaches the CAD link's picking;
// window tests put a scripted one in its place.
#include <QString>
#include <memory>

#include "cadlink/CadPicking.h"
#include "cadlink/DrawingPoints.h"

class QWidget;

namespace velmora {

class UserDialogs;

class DrawingPicker {
 public:
  virtual ~DrawingPicker() = default;

  // Makes sure a CAD platform is chosen (detection or the selection dialog);
  // false when none can be, and the command must do nothing.
  virtual bool EnsurePlatform() = 0;
  // A CAD program is connected (a platform was found or chosen).
  virtual bool Connected() const = 0;

  virtual cadlink::PickedPoint PickPoint(const QString& prompt) = 0;
  virtual cadlink::PickedRectangle PickRectangle(const QString& prompt) = 0;
  virtual int ZoomToPoint(const QString& prompt, double x, double y, double z) = 0;
  virtual cadlink::DrawingSamplePoint GetDrawingSamplePoint() = 0;
  // The points dump of `kind` (drawing/PointsDump.h) in `scope`; the caller
  // deletes the file.
  virtual cadlink::PointsDumpResult DumpPoints(int kind, int scope) = 0;
};

// The program's picker: the program-wide CAD link (made on first use).
std::unique_ptr<DrawingPicker> MakeProgramDrawingPicker(QWidget* window, UserDialogs& dialogs);

}  // namespace velmora
