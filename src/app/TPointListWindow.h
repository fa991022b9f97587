#pragma once
// The loaded points of the attached database in a read-only table that sorts
// by any column and shows only the rows containing the searched text.
#include <QStringList>
#include <QWidget>
#include <deque>

#include "pointdb/DatabasePoint.h"

class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

namespace velmora {

class TPointListWindow : public QWidget {
  Q_OBJECT
  // The column captions, for translation.
  Q_PROPERTY(QStringList columns READ Columns WRITE SetColumns)

 public:
  explicit TPointListWindow(QWidget* parent = nullptr);

  void SetPoints(const std::deque<DatabasePoint>& points);
  // Shows only the rows with `text` in any column (empty: all rows).
  void Search(const QString& text);

  QTableView* Table() const { return table_; }

  QStringList Columns() const;
  void SetColumns(const QStringList& captions);

 private:
  QLineEdit* search_;
  QTableView* table_;
  QSortFilterProxyModel* proxy_;
};

}  // namespace velmora
