#pragma once
// The main window's commands that take points from the drawing open in the
// CAD program or move its view: the control-point table's "Pobierz
// współrzędne przez kliknięcie na rysunku", "Pobierz współrzędne z bazy przez
// kliknięcie na rysunku", "Zoom do punktu", "Znajdź punkt w tabelce najbliższy
// do klikniętego na rysunku" and "Zaznacz wskazując prostokątem na rysunku",
// and the calculator's pick and zoom buttons. The choice of rows is made by
// the table searches of controlpoints/PointBlock.h; this class only wires.
#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace velmora {

class DrawingPicker;
class TCoordTable;
class TopmostWindow;
class TValEdit;
class WindowCommands;
class ZmGridModel;

// The calculator's edits the pick fills and the zoom reads.
struct CalculatorEdits {
  TValEdit* sourceX = nullptr;
  TValEdit* sourceY = nullptr;
  const QLineEdit* resultX = nullptr;
  const QLineEdit* resultY = nullptr;
};

class PickingCommands : public QObject {
  Q_OBJECT
 public:
  PickingCommands(QWidget* window, TopmostWindow* topmost, ZmGridModel& table,
                  CalculatorEdits calculator, std::function<DrawingPicker&()> picker,
                  std::function<const TCoordTable*()> database);

  void Install(WindowCommands& commands);

  void PickIntoTable();
  void PickDatabasePoint();
  void ZoomToTablePoint();
  void FindNearestRow();
  void MarkByRectangle();
  void PickIntoCalculator();
  void ZoomToCalculatorResult();

 private:
  // PickPoint with the window out of the topmost band, which afterwards is
  // restored and the window brought to the front.
  bool Pick(const QString& prompt, double& x, double& y);

  QWidget* window_;
  TopmostWindow* topmost_;
  ZmGridModel& table_;
  CalculatorEdits calculator_;
  std::function<DrawingPicker&()> picker_;
  std::function<const TCoordTable*()> database_;
};

}  // namespace velmora
