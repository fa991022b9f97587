#include "app/TZmGrid.h"

#include <QBrush>
#include <QHeaderView>
#include <QPalette>

#include "controlpoints/ControlPointTable.h"

namespace velmora {

TZmGridItemModel::TZmGridItemModel(ZmGridModel& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
  grid_.SetObserver(this);
}

TZmGridItemModel::~TZmGridItemModel() { grid_.SetObserver(nullptr); }

int TZmGridItemModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(0, grid_.RowCount() - 1);
}

int TZmGridItemModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_.ColCount();
}

QVariant TZmGridItemModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row() + 1;
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(grid_.GetDisplayText(index.column(), row));
    case Qt::EditRole: return QString::fromStdString(grid_.Cell(index.column(), row));
    case Qt::BackgroundRole:
      if (grid_.IsMarked(row)) return QBrush(QPalette().color(QPalette::Button).darker(130));
      return {};
    case Qt::TextAlignmentRole:
      switch (grid_.Alignment(index.column())) {
        case CellAlignment::Left: return int(Qt::AlignLeft | Qt::AlignVCenter);
        case CellAlignment::Center: return int(Qt::AlignCenter);
        case CellAlignment::Right: return int(Qt::AlignRight | Qt::AlignVCenter);
      }
      return {};
    default: return {};
  }
}

bool TZmGridItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  grid_.SetCell(index.column(), index.row() + 1, value.toString().toStdString());
  grid_.SetLastEditedCell(index.column(), index.row() + 1);
  return true;
}

QVariant TZmGridItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal)
    return QString::fromStdString(grid_.GetDisplayText(section, 0));
  return {};
}

Qt::ItemFlags TZmGridItemModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.column() != kColRowNumber) f |= Qt::ItemIsEditable;
  return f;
}

void TZmGridItemModel::BeginInsertRows(int first, int last) {
  beginInsertRows({}, std::max(0, first - 1), std::max(0, last - 1));
}

void TZmGridItemModel::BeginRemoveRows(int first, int last) {
  beginRemoveRows({}, std::max(0, first - 1), std::max(0, last - 1));
}

void TZmGridItemModel::CellsChanged(int firstCol, int firstRow, int lastCol, int lastRow) {
  if (firstRow == 0) emit headerDataChanged(Qt::Horizontal, firstCol, lastCol);
  const int top = std::max(0, firstRow - 1);
  const int bottom = std::max(0, lastRow - 1);
  if (rowCount() > 0) emit dataChanged(index(top, firstCol), index(bottom, lastCol));
}

void TZmGridItemModel::MarksChanged(int firstRow, int lastRow) {
  if (rowCount() == 0) return;
  emit dataChanged(index(std::max(0, firstRow - 1), 0),
                   index(std::max(0, lastRow - 1), columnCount() - 1));
}

TZmGrid::TZmGrid(ZmGridModel& grid, QWidget* parent)
    : QTableView(parent), grid_(grid), model_(new TZmGridItemModel(grid, this)) {
  setObjectName("CalGrd");
  setModel(model_);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(kCalGrdDefaultRowHeight);
  for (int c = 0; c < kCalGrdColumnCount; ++c) setColumnWidth(c, kCalGrdColumns[c].width);
}

QStringList TZmGrid::Columns() const {
  QStringList captions;
  for (int c = 0; c < grid_.ColCount(); ++c)
    captions << QString::fromStdString(grid_.GetDisplayText(c, 0));
  return captions;
}

void TZmGrid::SetColumns(const QStringList& captions) {
  for (int c = 0; c < captions.size() && c < grid_.ColCount(); ++c) {
    const std::string code = grid_.Cell(c, 0).substr(0, kFormatCodeLength);
    grid_.SetCell(c, 0, code + captions[c].toStdString());
  }
}

}  // namespace velmora
