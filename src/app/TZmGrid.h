#pragma once
// TZmGrid, the string grid of the control-point table: a thin table view over
// ZmGridModel (which keeps the cells, the marks and the CSV files). The view
// shows the header captions without their format codes, numbers with the
// locale's decimal separator, row numbers and row marks in column 0, and adds
// the grid's keyboard rules and block copy and paste as tab-separated text.
#include <QAbstractTableModel>
#include <QTableView>
#include <string>

#include "controlpoints/ZmGridModel.h"

namespace velmora {

// The grid's rows as a Qt item model: the view's row r is the grid's row r + 1
// (row 0, the header, is the horizontal header).
class TZmGridItemModel : public QAbstractTableModel, private ZmGridObserver {
  Q_OBJECT
 public:
  explicit TZmGridItemModel(ZmGridModel& grid, QObject* parent = nullptr);
  ~TZmGridItemModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The text drawn in a data cell: the row number in column 0 with
  // RowIndexDisplay, else the grid's display text with the locale's decimal
  // separator in number columns.
  QString DisplayText(int col, int row) const;

 signals:
  // The grid's current cell moved (grid rows).
  void CurrentCellChanged(int col, int row);

 private:
  void BeginReset() override { beginResetModel(); }
  void EndReset() override { endResetModel(); }
  void BeginInsertRows(int first, int last) override;
  void EndInsertRows() override { endInsertRows(); }
  void BeginRemoveRows(int first, int last) override;
  void EndRemoveRows() override { endRemoveRows(); }
  void CellsChanged(int firstCol, int firstRow, int lastCol, int lastRow) override;
  void MarksChanged(int firstRow, int lastRow) override;
  void CurrentChanged(int col, int row) override { emit CurrentCellChanged(col, row); }

  ZmGridModel& grid_;
};

class TZmGrid : public QTableView {
  Q_OBJECT
  // The column captions (without their format codes), for translation.
  Q_PROPERTY(QStringList columns READ Columns WRITE SetColumns)

 public:
  explicit TZmGrid(ZmGridModel& grid, QWidget* parent = nullptr);
  ZmGridModel& Grid() { return grid_; }
  TZmGridItemModel* Model() const { return model_; }

  QStringList Columns() const;
  void SetColumns(const QStringList& captions);

  // Row commands on the current row (they respect RowCountChanging).
  void DeleteRow();
  void InsertRow();
  bool GoToFirstFreeRow(bool mayAppend);
  // Xp, Yp, Xw, Yw into the first free row, 3 decimals; point numbers stay.
  void AddPointPair(double xp, double yp, double xw, double yw);
  // "Zaznacz punkt" / F5: toggles the current row's mark and moves on.
  void MarkPoint();
  // "Usuń zaznaczone": the table is hidden while every marked row is deleted.
  void DeleteMarkedRows();

  // The selected block as tab-separated lines (the cells' own texts).
  QString SelectionText() const;
  // Fills cells from tab-separated lines, starting at the current cell;
  // rows are appended as needed with RowCountChanging.
  void PasteText(const QString& text);
  void CopyToClipboard() const;
  void PasteFromClipboard();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void MoveTo(int col, int gridRow);
  // Enter after an edit: one column right, wrapping to column 1 of the next row.
  void MoveAfterEnter();
  int FirstEditableColumn() const;

  ZmGridModel& grid_;
  TZmGridItemModel* model_;
  bool leavingCell_ = false;  // inside currentChanged
};

}  // namespace velmora
