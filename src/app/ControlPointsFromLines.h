#pragma once
// "Pobierz punkty dostosowania z linii na rysunku", a command of the
// control-point table's menu: control points from lines drawn in the drawing
// (session/LineControlPoints.h), their vertices dumped by the CAD link.
class QWidget;

namespace velmora {

class UserDialogs;
class WindowCommands;
class ZmGridModel;

// Installs the command; `tableView`, the table's widget, is hidden while the
// table fills and shown again afterwards.
void InstallControlPointsFromLines(WindowCommands& commands, QWidget* window, UserDialogs& dialogs,
                                   ZmGridModel& table, QWidget* tableView);

}  // namespace velmora
