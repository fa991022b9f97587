/*
 * Presents a ZmGridModel as a Qt table. TZmGridItemModel maps view row r to grid row r + 1, so
 * grid row 0 serves as the horizontal header. It registers itself as the grid's observer and turns
 * the grid's reset, insert, remove, cell, mark and current-cell notices into Qt model signals.
 * TZmGrid owns that model, follows the grid's current cell through CurrentCellChanged, and writes
 * its own current cell back in currentChanged. Edits reach the grid through setData; Enter after
 * an edit moves on through closeEditor and MoveAfterEnter; shortcuts, copy and paste act on the
 * grid directly and rely on its notices to refresh the view.
 */
#include "app/TZmGrid.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPalette>
#include <algorithm>

#include "controlpoints/ControlPointTable.h"

namespace velmora {

namespace {

// Colours of a marked row's column-0 cell by RowSelectionDisplayMode.
enum MarkDisplay : unsigned char { kMarkHidden = 0, kMarkShadow = 1, kMarkRed = 2, kMarkGreen = 3 };

// SelectionText and PasteText use the same tab and newline, so a copied block pastes back cell for
// cell; PasteText also trims a trailing carriage return, so CRLF text works too.
constexpr QChar kCopyFieldSeparator = u'\t';
constexpr QChar kCopyLineSeparator = u'\n';

// Left and right alignment are also centred vertically; a value outside the enum falls back to
// left.
Qt::Alignment ToQt(CellAlignment alignment) {
  switch (alignment) {
    case CellAlignment::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case CellAlignment::Center: return Qt::AlignCenter;
    case CellAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Shadow reads the application palette's Dark colour on each call. kMarkHidden and any other mode
// give an empty QVariant, which leaves the view's own background.
QVariant MarkBrush(unsigned char mode) {
  switch (mode) {
    case kMarkShadow: return QBrush(QApplication::palette().color(QPalette::Dark));
    case kMarkRed: return QBrush(Qt::red);
    case kMarkGreen: return QBrush(Qt::green);
    default: return {};
  }
}

}  // namespace

TZmGridItemModel::TZmGridItemModel(ZmGridModel& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
  // The grid sends its notices here from now on; the destructor clears the observer so the grid is
  // not left pointing at a destroyed model.
  grid_.SetObserver(this);
}

TZmGridItemModel::~TZmGridItemModel() { grid_.SetObserver(nullptr); }

int TZmGridItemModel::rowCount(const QModelIndex& parent) const {
  // Grid row 0 is the header, so a grid of N rows gives N - 1 view rows; std::max keeps an empty
  // grid at 0 rather than -1.
  return parent.isValid() ? 0 : std::max(0, grid_.RowCount() - 1);
}

int TZmGridItemModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_.ColCount();
}

QString TZmGridItemModel::DisplayText(int col, int row) const {
  if (col == 0 && grid_.RowIndexDisplay) return QString::number(row);
  QString text = QString::fromStdString(grid_.GetDisplayText(col, row));
  const ColumnFormat format = grid_.Format(col);
  // Only number columns with a fixed decimal count get the locale's point, and only the first '.'
  // is replaced; e.g. "12.500" under a locale whose point is "," shows as "12,500".
  if (format.IsNumber() && format.decimals >= 0) {
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String(".")) {
      const qsizetype at = text.indexOf(u'.');
      if (at >= 0) text.replace(at, 1, point);
    }
  }
  return text;
}

QVariant TZmGridItemModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // View row 0 is grid row 1.
  const int row = index.row() + 1;
  switch (role) {
    case Qt::DisplayRole: return DisplayText(index.column(), row);
    // An editor starts from the raw cell text, not from the row number or the localised display
    // text.
    case Qt::EditRole: return QString::fromStdString(grid_.Cell(index.column(), row));
    case Qt::BackgroundRole:
      // Marks are drawn only in column 0, in the colour chosen by RowSelectionDisplayMode.
      if (index.column() == 0 && grid_.IsMarked(row)) return MarkBrush(grid_.RowSelectionDisplayMode);
      return {};
    case Qt::TextAlignmentRole: return int(ToQt(grid_.Alignment(index.column())));
    default: return {};
  }
}

bool TZmGridItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  grid_.SetCell(index.column(), index.row() + 1, value.toString().toStdString());
  // Records the edited cell; currentChanged passes it to LeaveEditedCell when the cell is left and
  // then clears the record.
  grid_.SetLastEditedCell(index.column(), index.row() + 1);
  return true;
}

QVariant TZmGridItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The vertical header is hidden by TZmGrid, so only the horizontal one gets data.
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(grid_.GetDisplayText(section, 0));
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  return {};
}

Qt::ItemFlags TZmGridItemModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // Column 0 is read-only only while it shows row numbers.
  if (index.column() != 0 || !grid_.RowIndexDisplay) f |= Qt::ItemIsEditable;
  return f;
}

void TZmGridItemModel::BeginInsertRows(int first, int last) {
  // Grid rows become view rows one lower; e.g. grid rows 3..5 are view rows 2..4, and a grid row 0
  // is clamped to view row 0.
  beginInsertRows({}, std::max(0, first - 1), std::max(0, last - 1));
}

void TZmGridItemModel::BeginRemoveRows(int first, int last) {
  beginRemoveRows({}, std::max(0, first - 1), std::max(0, last - 1));
}

void TZmGridItemModel::CellsChanged(int firstCol, int firstRow, int lastCol, int lastRow) {
  // A change that touches grid row 0 also refreshes the header captions of those columns.
  if (firstRow == 0) emit headerDataChanged(Qt::Horizontal, firstCol, lastCol);
  const int top = std::max(0, firstRow - 1);
  const int bottom = std::max(0, lastRow - 1);
  // When the view has no rows, index() would give invalid indexes, so no dataChanged is sent; e.g.
  // grid rows 0..2 in columns 1..3 refresh header sections 1..3 and view rows 0..1.
  if (rowCount() > 0) emit dataChanged(index(top, firstCol), index(bottom, lastCol));
}

void TZmGridItemModel::MarksChanged(int firstRow, int lastRow) {
  if (rowCount() == 0) return;
  // Only column 0 shows marks, so only that column is refreshed.
  emit dataChanged(index(std::max(0, firstRow - 1), 0), index(std::max(0, lastRow - 1), 0));
}

// ---------------------------------------------------------------- the view

TZmGrid::TZmGrid(ZmGridModel& grid, QWidget* parent)
    : QTableView(parent), grid_(grid), model_(new TZmGridItemModel(grid, this)) {
  setModel(model_);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(kCalGrdDefaultRowHeight);
  // Widths come from kCalGrdColumns for as many columns as both that table and the grid have.
  for (int c = 0; c < kCalGrdColumnCount && c < grid_.ColCount(); ++c)
    setColumnWidth(c, kCalGrdColumns[c].width);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  // The grid's own current-cell moves reach the view here. MoveTo does nothing for the cell that
  // is already current, so the SetCurrent call in currentChanged cannot start a loop through this
  // signal.
  connect(model_, &TZmGridItemModel::CurrentCellChanged, this,
          [this](int col, int row) { MoveTo(col, row); });
  MoveTo(grid_.Col(), grid_.Row());
}

QStringList TZmGrid::Columns() const {
  QStringList captions;
  for (int c = 0; c < grid_.ColCount(); ++c)
    captions << QString::fromStdString(grid_.GetDisplayText(c, 0));
  return captions;
}

void TZmGrid::SetColumns(const QStringList& captions) {
  for (int c = 0; c < captions.size() && c < grid_.ColCount(); ++c) {
    // The first kFormatCodeLength characters of a header cell are its format code; they are kept
    // and the new caption goes after them. Captions beyond ColCount are ignored, and columns
    // without a caption keep theirs.
    const std::string code = grid_.Cell(c, 0).substr(0, kFormatCodeLength);
    grid_.SetCell(c, 0, code + captions[c].toStdString());
  }
}

int TZmGrid::FirstEditableColumn() const { return grid_.RowIndexDisplay ? 1 : 0; }

void TZmGrid::MoveTo(int col, int gridRow) {
  // A gridRow of 0 or less gives an invalid index, so the view does not move.
  const QModelIndex target = model_->index(gridRow - 1, col);
  if (target.isValid() && target != currentIndex()) setCurrentIndex(target);
}

void TZmGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // The base commits and closes an open editor, as after Enter when the row
  // changes: that close is no Enter of the user.
  leavingCell_ = true;
  QTableView::currentChanged(current, previous);
  leavingCell_ = false;
  // Leaving a cell: a "z" column shows its edited text as displayed.
  grid_.LeaveEditedCell();
  // The record is cleared only after LeaveEditedCell has used it.
  grid_.SetLastEditedCell(-1, -1);
  // The grid is told the new cell in grid rows.
  if (current.isValid()) grid_.SetCurrent(current.column(), current.row() + 1);
}

void TZmGrid::DeleteRow() { grid_.DeleteRow(); }

void TZmGrid::InsertRow() { grid_.InsertRow(); }

bool TZmGrid::GoToFirstFreeRow(bool mayAppend) { return grid_.GoToFirstFreeRow(mayAppend); }

void TZmGrid::AddPointPair(double xp, double yp, double xw, double yw) {
  velmora::AddPointPair(grid_, xp, yp, xw, yw);
}

void TZmGrid::MarkPoint() { grid_.ToggleMarkAndAdvance(); }

void TZmGrid::DeleteMarkedRows() {
  hide();
  grid_.DeleteMarkedRows();
  show();
}

// From the last column the move wraps to column 1 of the next row. On the last grid row a new row
// is appended when RowCountChanging; otherwise the move stays in that row at column 1. E.g. with 5
// columns and 4 grid rows, Enter at (4, 3) appends row 4 and moves to (1, 4).
void TZmGrid::MoveAfterEnter() {
  const int col = grid_.Col();
  int row = grid_.Row();
  if (col < grid_.ColCount() - 1) {
    MoveTo(col + 1, row);
    return;
  }
  if (row == grid_.RowCount() - 1) {
    if (grid_.RowCountChanging) {
      grid_.AppendRow();
      ++row;
    }
  } else {
    ++row;
  }
  MoveTo(1, row);
}

void TZmGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTableView::closeEditor(editor, hint);
  // Only a committed edit moves on, and not when the base closed the editor because the current
  // cell was already changing, so clicking elsewhere is not followed by an extra step.
  if (hint == QAbstractItemDelegate::SubmitModelCache && !leavingCell_) MoveAfterEnter();
}

void TZmGrid::keyPressEvent(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  // Copy and paste are handled before the base class sees the key.
  if (event->matches(QKeySequence::Copy)) {
    CopyToClipboard();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    PasteFromClipboard();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Down:
      // Down on the last grid row first appends a row, and the base then moves into it.
      if (grid_.RowCountChanging && grid_.Row() == grid_.RowCount() - 1) grid_.AppendRow();
      break;
    case Qt::Key_F5:
      MarkPoint();
      return;
    case Qt::Key_W:
      // Ctrl+W and Ctrl+K are consumed even when the row count is fixed; plain W and K go on to
      // the base, where they can start an edit.
      if (control) {
        if (grid_.RowCountChanging) InsertRow();
        return;
      }
      break;
    case Qt::Key_K:
      if (control) {
        if (grid_.RowCountChanging) DeleteRow();
        return;
      }
      break;
    default: break;
  }
  QTableView::keyPressEvent(event);
}

QString TZmGrid::SelectionText() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return {};
  // The loop grows a bounding box around every selected index.
  int top = selected.first().row(), bottom = top;
  int left = selected.first().column(), right = left;
  for (const QModelIndex& index : selected) {
    top = std::min(top, index.row());
    bottom = std::max(bottom, index.row());
    left = std::min(left, index.column());
    right = std::max(right, index.column());
  }
  QString text;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      // The separator is written before every column after the first, even for an unselected cell,
      // so gaps keep the columns aligned; e.g. only columns 0 and 2 of a row selected gives
      // "a\t\tc\n".
      if (c > left) text += kCopyFieldSeparator;
      if (!selectionModel()->isSelected(model_->index(r, c))) continue;
      // Column 0 with row numbers copies the shown number; every other cell copies its raw text,
      // as EditRole does.
      text += c == 0 && grid_.RowIndexDisplay ? model_->DisplayText(c, r + 1)
                                              : QString::fromStdString(grid_.Cell(c, r + 1));
    }
    text += kCopyLineSeparator;
  }
  return text;
}

void TZmGrid::PasteText(const QString& text) {
  QStringList lines = text.split(kCopyLineSeparator);
  // The newline that ends every copied row would leave an empty last line; dropping it keeps the
  // line count equal to the row count.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  if (lines.isEmpty()) return;
  const int firstRow = grid_.Row();
  const int firstCol = grid_.Col();
  int rows = static_cast<int>(lines.size());
  // needed is one past the last grid row the paste reaches; e.g. current row 3 and 4 lines give 7.
  // A shorter grid grows with RowCountChanging, otherwise the extra lines are dropped.
  const int needed = firstRow + rows;
  if (needed > grid_.RowCount()) {
    if (grid_.RowCountChanging)
      grid_.SetRowCount(needed);
    else
      rows = grid_.RowCount() - firstRow;
  }
  for (int i = 0; i < rows; ++i) {
    QString line = lines[i];
    if (line.endsWith(u'\r')) line.chop(1);
    const QStringList fields = line.split(kCopyFieldSeparator);
    for (int j = 0; j < fields.size(); ++j) {
      const int col = firstCol + j;
      if (col >= grid_.ColCount()) break;
      // A field landing in the row-number column is skipped but still takes its place, so later
      // fields stay in their columns.
      if (col < FirstEditableColumn()) continue;  // the row numbers are not cells
      grid_.SetCell(col, firstRow + i, fields[j].toStdString());
    }
  }
}

void TZmGrid::CopyToClipboard() const {
  const QString text = SelectionText();
  // An empty selection leaves the clipboard as it was.
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TZmGrid::PasteFromClipboard() { PasteText(QApplication::clipboard()->text()); }

}  // namespace velmora
