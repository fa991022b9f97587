#pragma once
// Taking coordinates from the drawing open in the CAD program and moving its
// view: the user clicks a point, drags a rectangle or picks an element in the
// CAD window and the link reads the answer back; the other way the view moves
// to a point or a window.
//
// Points are given and taken as X = northing = the CAD program's y,
// Y = easting = the CAD program's x, Z = height. Results: > 0 success,
// 0 cancelled or failed, kNotPossible (-100) not possible on the platform.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "cadlink/Variant.h"

namespace velmora::cadlink {

class Automation;
class CadLink;
struct CadCorners;

struct PickedPoint {
  int result = 0;
  double x = 0, y = 0, z = 0;
};

// Normalised so that xMin <= xMax and yMin <= yMax.
struct PickedRectangle {
  int result = 0;
  double xMin = 0, yMin = 0, yMax = 0, xMax = 0;
};

struct PickedElement {
  int result = 0;
  QString handle;  // entity handle, or MicroStation element ID
  QString model;   // empty for the active model, else the MicroStation file number
  long long filePosition = 0;  // MicroStation BASIC route
  double x = 0, y = 0, z = 0;  // where the element was picked
};

struct DrawingExtents {
  bool ok = false;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct DrawingSamplePoint {
  bool ok = false;
  double x = 0, y = 0;
};

// How long a pick waits for its answer file before the wait dialog offers to
// give up (named limits; tests shorten them).
struct PickingTimes {
  int pickSeconds = 15;   // a point, rectangle or element by LISP, a MicroStation point
  int macroSeconds = 20;  // the MicroStation fence and element macros
  int vbaSeconds = 10;    // the VBA bounding box
};

class CadPicking {
 public:
  explicit CadPicking(CadLink& link);

  PickingTimes times;

  // The element picked last (read by the drawing readers).
  PickedElement pickedElement;

  PickedPoint PickPoint(const QString& prompt);
  PickedRectangle PickRectangle(const QString& prompt);
  PickedElement PickElement(const QString& prompt);
  int ZoomToPoint(const QString& prompt, double x, double y, double z);
  int ZoomToWindow(double x1, double y1, double x2, double y2);
  DrawingExtents GetDrawingExtents();
  DrawingSamplePoint GetDrawingSamplePoint();

  // The drawing may have changed: the LISP routines are sent again.
  void ForgetLispRoutines();
  // The routines are defined already (by the project's start-up LISP file).
  void MarkLispRoutinesLoaded();

 private:
  Automation& Ole();
  bool OverOle() const;
  void Pause(int ms);
  bool WaitForAnswer(const QString& path, const QString& infoText, int seconds,
                     const QString& timeOutText);
  bool UsesLispRoute() const;
  // Sends the routine (once per drawing) and starts it; the answer file's
  // lines, nothing when it could not run or the wait was given up.
  std::optional<QStringList> RunLispPick(int routine, const QString& prompt,
                                         const QString& timeOutText);
  bool StartPickMacro(const QStringList& macro);
  PickedPoint MicroStationPoint(const QString& prompt);
  PickedPoint AutoCadOlePoint(const QString& prompt);
  std::pair<PickedPoint, PickedPoint> TurboCadPoints(int count);
  VariantList DesignCadPointArguments(double x, double y, double z) const;
  PickedPoint DesignCadPoint(const QString& prompt);
  PickedPoint CorelPoint();
  std::optional<CadCorners> MicroStationFence(const QString& prompt);
  std::optional<CadCorners> OleRectangle(int code);
  PickedElement AutoCadElement(const QString& prompt);
  PickedElement MicroStationElement(const QString& prompt);
  DrawingExtents AutoCadOleExtents();
  DrawingExtents VbaExtents();
  int DetermineCollectionBase();

  CadLink& link_;
  bool pointRoutineLoaded_ = false;
  bool rectangleRoutineLoaded_ = false;
  bool elementRoutineLoaded_ = false;
};

}  // namespace velmora::cadlink
