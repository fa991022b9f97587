#include "app/TPointListWindow.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {
namespace {

constexpr const char* kColumnCaptions[] = {"Numer", "X", "Y", "H", "Kod"};
constexpr int kColumnCount = 5;
constexpr int kCoordinateDecimals = 3;
constexpr const char* kSearchHint = "Szukaj...";
// Sorting compares numbers as numbers, texts as texts.
constexpr int kSortRole = Qt::UserRole;
constexpr int kInitialWidth = 520;
constexpr int kInitialHeight = 400;

QStandardItem* NumberItem(double value) {
  auto* item = new QStandardItem(QString::number(value, 'f', kCoordinateDecimals));
  item->setData(value, kSortRole);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

QStandardItem* TextItem(const std::string& text) {
  auto* item = new QStandardItem(QString::fromUtf8(text));
  item->setData(item->text(), kSortRole);
  return item;
}

}  // namespace

TPointListWindow::TPointListWindow(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  search_ = new QLineEdit(this);
  search_->setObjectName("EditSearch");
  search_->setPlaceholderText(QString::fromUtf8(kSearchHint));
  search_->setClearButtonEnabled(true);
  layout->addWidget(search_);

  auto* model = new QStandardItemModel(0, kColumnCount, this);
  for (int c = 0; c < kColumnCount; ++c)
    model->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(kColumnCaptions[c]));
  proxy_ = new QSortFilterProxyModel(this);
  proxy_->setSourceModel(model);
  proxy_->setSortRole(kSortRole);
  proxy_->setFilterKeyColumn(-1);
  proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);

  table_ = new QTableView(this);
  table_->setObjectName("PointTable");
  table_->setModel(proxy_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSortingEnabled(true);
  table_->sortByColumn(-1, Qt::AscendingOrder);  // file order until a header is clicked
  table_->verticalHeader()->hide();
  layout->addWidget(table_);

  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { Search(text); });
  resize(kInitialWidth, kInitialHeight);
}

void TPointListWindow::SetPoints(const std::deque<DatabasePoint>& points) {
  auto* model = static_cast<QStandardItemModel*>(proxy_->sourceModel());
  model->removeRows(0, model->rowCount());
  for (const DatabasePoint& p : points) {
    QList<QStandardItem*> row{TextItem(p.Number), NumberItem(p.X), NumberItem(p.Y),
                              p.HasHeight() ? NumberItem(p.H) : TextItem({}), TextItem(p.Code)};
    model->appendRow(row);
  }
}

void TPointListWindow::Search(const QString& text) {
  if (search_->text() != text) search_->setText(text);
  proxy_->setFilterFixedString(text);
}

}  // namespace velmora
