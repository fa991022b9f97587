#include "app/ControlPointsFromLines.h"

#include <QWidget>

#include "app/CadLinkProgram.h"
#include "app/WindowCommands.h"
#include "cadlink/DrawingPoints.h"
#include "controlpoints/ZmGridModel.h"
#include "drawing/PointsDump.h"
#include "session/LineControlPoints.h"

namespace velmora {

void InstallControlPointsFromLines(WindowCommands& commands, QWidget* window, UserDialogs& dialogs,
                                   ZmGridModel& table, QWidget* tableView) {
  commands.Set(WindowCommand::PointsFromLines, [window, &dialogs, &table, tableView] {
    struct ShownAgain {
      QWidget* view;
      ~ShownAgain() {
        if (view) view->show();
      }
    } shownAgain{tableView};
    if (tableView) tableView->hide();
    table.ClearAll();
    table.SetRow(1);
    const cadlink::PointsDumpResult dump =
        cadlink::DumpPoints(ProgramCadLink(window, dialogs), kDumpTwoPointLines, cadlink::kPointsLastGroup);
    FillTableFromLineDump(table, dump.path);
    return false;
  });
}

}  // namespace velmora
