/*
 * Installs the command that refills the control-point table from a points dump of the drawing's
 * two-point lines in the last group. The table is cleared, the dump is taken through the picker,
 * and FillTableFromLineDump reads the result back.
 */
#include "app/ControlPointsFromLines.h"

#include <QWidget>
#include <exception>

#include "app/DrawingPicker.h"
#include "app/WindowCommands.h"
#include "controlpoints/ZmGridModel.h"
#include "drawing/PointsDump.h"
#include "session/LineControlPoints.h"

namespace velmora {

void InstallControlPointsFromLines(WindowCommands& commands, std::function<DrawingPicker&()> picker,
                                   ZmGridModel& table, QWidget* tableView) {
  commands.Set(WindowCommand::PointsFromLines, [picker = std::move(picker), &table, tableView] {
    // The guard's destructor shows the table widget again on every way out of the lambda,
    // including after an exception thrown between the hide and the fill.
    struct ShownAgain {
      QWidget* view;
      ~ShownAgain() {
        if (view) view->show();
      }
    } shownAgain{tableView};
    if (tableView) tableView->hide();
    table.ClearAll();
    table.SetRow(1);
    cadlink::PointsDumpResult dump;
    try {
      dump = picker().DumpPoints(kDumpTwoPointLines, cadlink::kPointsLastGroup);
    } catch (const std::exception&) {
      // the CAD program failed on the way: the table stays empty
    }
    // Runs even when the dump threw; `dump` then keeps its default-constructed value.
    FillTableFromLineDump(table, dump.path);
    return false;
  });
}

}  // namespace velmora
