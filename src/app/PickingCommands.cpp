/*
 * Binds the window's drawing commands to methods that ask the CAD program, through the picker
 * factory, for a point, a rectangle or a view move, and write the answer into the control-point
 * table or the calculator edits. Each pick of a point or rectangle runs inside a ModalScope on the
 * topmost window and checks EnsurePlatform first, then raises and activates the main window again.
 * The block, source or target, comes from the table's current column, so the same command works on
 * either block.
 */
#include "app/PickingCommands.h"

#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/DrawingPicker.h"
#include "app/TValEdit.h"
#include "app/TopmostBand.h"
#include "app/WindowCommands.h"
#include "common/Numbers.h"
#include "controlpoints/ControlPointTable.h"
#include "controlpoints/PointBlock.h"
#include "controlpoints/ZmGridModel.h"
#include "pointdb/CellLookup.h"
#include "pointdb/TCoordTable.h"

namespace velmora {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr const char* kPickSourcePrompt = "Kliknij punkt w układzie pierwotnym:";
constexpr const char* kPickTargetPrompt = "Kliknij punkt w układzie wtórnym:";
constexpr const char* kRectangleSourcePrompt = "Zaznacz prostokątny obszar w układzie pierwotnym:";
constexpr const char* kRectangleTargetPrompt = "Zaznacz prostokątny obszar w układzie wtórnym:";
constexpr const char* kZoomPrompt = "Kliknij aby przesunąć widok do wybranego punktu";
constexpr const char* kNearestPrompt = "Wskaż punkt, który chcesz odszukać w tabelce";
constexpr const char* kCalculatorPrompt = "Wskaż punkt:";

// Significant digits that always give a double back.
constexpr int kShortestDigitsFirst = 15;
constexpr int kShortestDigitsLast = 17;

// The view is moved in the plane.
constexpr double kZoomHeight = 0;

// The shortest decimal that reads back as `value` (15 to 17 significant
// digits), as extended: the edits show a picked double as it was written, not
// its binary tail ("5762899,772", not "5762899,77199999988").
long double AsWritten(double value) {
  char buffer[32];
  // Tries 15, 16 and then 17 digits and stops at the first that reads back exactly. 17 digits
  // always round-trip a double, so the buffer is never left without a match. A value such as
  // 5762899.772 already round-trips at 15 digits.
  for (int digits = kShortestDigitsFirst; digits <= kShortestDigitsLast; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  return ParseNumber(buffer);
}

QString PickPrompt(PointBlock block) {
  return Text(block == PointBlock::Target ? kPickTargetPrompt : kPickSourcePrompt);
}

}  // namespace

PickingCommands::PickingCommands(QWidget* window, TopmostWindow* topmost, ZmGridModel& table,
                                 CalculatorEdits calculator,
                                 std::function<DrawingPicker&()> picker,
                                 std::function<const TCoordTable*()> database)
    : QObject(window),
      window_(window),
      topmost_(topmost),
      table_(table),
      calculator_(calculator),
      picker_(std::move(picker)),
      database_(std::move(database)) {}

void PickingCommands::Install(WindowCommands& commands) {
  // Each comma expression runs the action and then returns false to WindowCommands.
  commands.Set(WindowCommand::PickPoint, [this] { return PickIntoTable(), false; });
  commands.Set(WindowCommand::PickDatabasePoint, [this] { return PickDatabasePoint(), false; });
  commands.Set(WindowCommand::ZoomToPoint, [this] { return ZoomToTablePoint(), false; });
  commands.Set(WindowCommand::FindNearestPoint, [this] { return FindNearestRow(), false; });
  commands.Set(WindowCommand::MarkByRectangle, [this] { return MarkByRectangle(), false; });
  commands.Set(WindowCommand::CalculatorPickPoint, [this] { return PickIntoCalculator(), false; });
  commands.Set(WindowCommand::CalculatorZoomToPoint,
               [this] { return ZoomToCalculatorResult(), false; });
}

// Returns false when no platform can be chosen or the pick's result is not positive; x and y are
// written only on success.
bool PickingCommands::Pick(const QString& prompt, double& x, double& y) {
  cadlink::PickedPoint picked;
  {
    // The CAD window must be able to come in front of this one.
    ModalScope scope(topmost_);
    DrawingPicker& picker = picker_();
    if (!picker.EnsurePlatform()) return false;
    picked = picker.PickPoint(prompt);
  }
  // Runs once the scope has ended, whatever the pick's result; only a missing platform skips it.
  window_->raise();
  window_->activateWindow();
  if (picked.result <= 0) return false;
  x = picked.x;
  y = picked.y;
  return true;
}

void PickingCommands::PickIntoTable() {
  const PointBlock block = BlockOfColumn(table_.Col());
  double x = 0, y = 0;
  if (!Pick(PickPrompt(block), x, y)) return;
  // The point goes into the current row, in the block of the current column.
  PutPointIntoRow(table_, block, table_.Row(), x, y);
}

void PickingCommands::PickDatabasePoint() {
  const TCoordTable* database = database_();
  // With no database loaded nothing happens, not even a pick.
  if (database == nullptr) return;
  const PointBlock block = BlockOfColumn(table_.Col());
  double x = 0, y = 0;
  if (!Pick(PickPrompt(block), x, y)) return;
  // The database point that FindNearestPoint returns, if any, is written into the current row at
  // the block's number column.
  if (const DatabasePoint* point = database->FindNearestPoint(false, x, y))
    PutDatabasePoint(table_, ColumnsOf(block).number, table_.Row(), *point);
}

void PickingCommands::ZoomToTablePoint() {
  const std::optional<BlockPoint> point =
      PointOfRow(table_, BlockOfColumn(table_.Col()), table_.Row());
  if (!point) return;
  DrawingPicker& picker = picker_();
  if (!picker.EnsurePlatform()) return;
  // Moves the CAD view to the row's x and y, with z held at 0.
  picker.ZoomToPoint(Text(kZoomPrompt), point->x, point->y, kZoomHeight);
}

void PickingCommands::FindNearestRow() {
  const PointBlock block = BlockOfColumn(table_.Col());
  double x = 0, y = 0;
  if (!Pick(Text(kNearestPrompt), x, y)) return;
  // Selects the table row nearest the clicked point within the current block; when no row is
  // found, the selection stays.
  if (const std::optional<int> row = NearestRow(table_, block, x, y)) table_.SetRow(*row);
}

void PickingCommands::MarkByRectangle() {
  const PointBlock block = BlockOfColumn(table_.Col());
  cadlink::PickedRectangle picked;
  {
    ModalScope scope(topmost_);
    DrawingPicker& picker = picker_();
    if (!picker.EnsurePlatform()) return;
    picked = picker.PickRectangle(
        Text(block == PointBlock::Target ? kRectangleTargetPrompt : kRectangleSourcePrompt));
  }
  window_->raise();
  window_->activateWindow();
  if (picked.result <= 0) return;
  // Whichever corner the drag began at.
  const PointRectangle rectangle{std::min(picked.xMin, picked.xMax),
                                 std::min(picked.yMin, picked.yMax),
                                 std::max(picked.xMin, picked.xMax),
                                 std::max(picked.yMin, picked.yMax)};
  // Marks each row whose point in the block lies inside the rectangle.
  for (const int row : RowsInsideRectangle(table_, block, rectangle)) table_.MarkRow(row);
}

void PickingCommands::PickIntoCalculator() {
  double x = 0, y = 0;
  if (!Pick(Text(kCalculatorPrompt), x, y)) return;
  calculator_.sourceX->SetValue(AsWritten(x));
  calculator_.sourceY->SetValue(AsWritten(y));
}

void PickingCommands::ZoomToCalculatorResult() {
  // The point comes from the text of the result edits, so the view goes to the coordinates as they
  // are shown.
  const double x = static_cast<double>(ParseNumber(calculator_.resultX->text().toStdString()));
  const double y = static_cast<double>(ParseNumber(calculator_.resultY->text().toStdString()));
  DrawingPicker& picker = picker_();
  if (!picker.EnsurePlatform()) return;
  // Sent with an empty prompt, unlike ZoomToTablePoint.
  picker.ZoomToPoint(QString(), x, y, kZoomHeight);
}

}  // namespace velmora
