#pragma once
// The loaded points of the attached database in a read-only table that sorts
// by any column and shows only the rows containing the searched text.
#include <QWidget>
#include <deque>

#include "pointdb/DatabasePoint.h"

class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

namespace velmora {

class TPointListWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TPointListWindow(QWidget* parent = nullptr);

  void SetPoints(const std::deque<DatabasePoint>& points);
  // Shows only the rows with `text` in any column (empty: all rows).
  void Search(const QString& text);

  QTableView* Table() const { return table_; }

 private:
  QLineEdit* search_;
  QTableView* table_;
  QSortFilterProxyModel* proxy_;
};

}  // namespace velmora
