#pragma once
// The control-point table CalGrd on the window: a table view over the
// table's data (ZmGridModel); row 0 of the data is the header.
#include <QAbstractTableModel>
#include <QTableView>

#include "controlpoints/ZmGridModel.h"

namespace velmora {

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

 private:
  void BeginReset() override { beginResetModel(); }
  void EndReset() override { endResetModel(); }
  void BeginInsertRows(int first, int last) override;
  void EndInsertRows() override { endInsertRows(); }
  void BeginRemoveRows(int first, int last) override;
  void EndRemoveRows() override { endRemoveRows(); }
  void CellsChanged(int firstCol, int firstRow, int lastCol, int lastRow) override;
  void MarksChanged(int firstRow, int lastRow) override;

  ZmGridModel& grid_;
};

class TZmGrid : public QTableView {
  Q_OBJECT
  // The column captions (without their format codes), for translation.
  Q_PROPERTY(QStringList columns READ Columns WRITE SetColumns)

 public:
  TZmGrid(ZmGridModel& grid, QWidget* parent = nullptr);
  TZmGridItemModel* Model() const { return model_; }

  QStringList Columns() const;
  void SetColumns(const QStringList& captions);

 private:
  ZmGridModel& grid_;
  TZmGridItemModel* model_;
};

}  // namespace velmora
