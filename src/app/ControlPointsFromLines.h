#pragma once
// "Pobierz punkty dostosowania z linii na rysunku", a command of the
// control-point table's menu: control points from lines drawn in the drawing
// (session/LineControlPoints.h), their vertices dumped through the window's
// DrawingPicker.
#include <functional>

class QWidget;

namespace velmora {

class DrawingPicker;
class WindowCommands;
class ZmGridModel;

// Installs the command; `tableView`, the table's widget, is hidden while the
// table fills and shown again afterwards, also when the dump fails.
void InstallControlPointsFromLines(WindowCommands& commands, std::function<DrawingPicker&()> picker,
                                   ZmGridModel& table, QWidget* tableView);

}  // namespace velmora
