/*
 * Shows a read-only, sortable table of database points with a search box over every column. Each
 * item carries its display text plus a sort value in kSortRole, and the PointOrder proxy sorts on
 * that value. SetPoints refills the source model and Search sets the proxy's filter. The proxy
 * sits between the model and the view, so sorting and filtering never reorder the stored rows.
 */
#include "app/TPointListWindow.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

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

// Coordinates compare as numbers; point numbers too when both are numbers
// ("9" before "10"), else as texts without regard to case.
class PointOrder : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  // Two doubles compare directly. Otherwise the texts are tried as numbers: "9" < "10", and "5"
  // comes before "A1". Equal values such as "1" and "1.0" fall through to a case-insensitive text
  // compare.
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    const QVariant a = left.data(kSortRole);
    const QVariant b = right.data(kSortRole);
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double)
      return a.toDouble() < b.toDouble();
    const QString textA = a.toString();
    const QString textB = b.toString();
    bool numberA = false;
    bool numberB = false;
    const double valueA = textA.toDouble(&numberA);
    const double valueB = textB.toDouble(&numberB);
    numberA = numberA && std::isfinite(valueA);  // "nan" and "inf" are names here
    numberB = numberB && std::isfinite(valueB);
    if (numberA && numberB && valueA != valueB) return valueA < valueB;
    if (numberA != numberB) return numberA;  // numbers before other names
    return textA.compare(textB, Qt::CaseInsensitive) < 0;
  }
};

QStandardItem* NumberItem(double value) {
  // The cell shows three decimals, but the full value sorts, so 1.0004 comes after 1.0001 though
  // both read 1.000.
  auto* item = new QStandardItem(QString::number(value, 'f', kCoordinateDecimals));
  item->setData(value, kSortRole);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

QStandardItem* TextItem(const std::string& text) {
  auto* item = new QStandardItem(QString::fromUtf8(text));
  // The sort value is a string, so lessThan takes its text path, where numeric point numbers still
  // order by value.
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
  proxy_ = new PointOrder(this);
  proxy_->setSourceModel(model);
  proxy_->setSortRole(kSortRole);
  // Column -1 makes the filter match a row when any column contains the text.
  proxy_->setFilterKeyColumn(-1);
  proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);

  table_ = new QTableView(this);
  table_->setObjectName("PointTable");
  table_->setModel(proxy_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSortingEnabled(true);
  // Column -1 means no sort, so rows keep the order SetPoints added them in.
  table_->sortByColumn(-1, Qt::AscendingOrder);  // file order until a header is clicked
  table_->verticalHeader()->hide();
  layout->addWidget(table_);

  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { Search(text); });
  resize(kInitialWidth, kInitialHeight);
}

void TPointListWindow::SetPoints(const std::deque<DatabasePoint>& points) {
  // The source model is the QStandardItemModel created in the constructor.
  auto* model = static_cast<QStandardItemModel*>(proxy_->sourceModel());
  // Old rows are removed first, so each call replaces the list rather than adding to it.
  model->removeRows(0, model->rowCount());
  for (const DatabasePoint& p : points) {
    QStandardItem* height = p.HasHeight() ? NumberItem(p.H) : new QStandardItem();
    if (!p.HasHeight()) height->setData(kNoHeight, kSortRole);  // after every height
    QList<QStandardItem*> row{TextItem(p.Number), NumberItem(p.X), NumberItem(p.Y), height,
                              TextItem(p.Code)};
    model->appendRow(row);
  }
}

QStringList TPointListWindow::Columns() const {
  QStringList captions;
  for (int c = 0; c < kColumnCount; ++c)
    captions << proxy_->sourceModel()->headerData(c, Qt::Horizontal).toString();
  return captions;
}

void TPointListWindow::SetColumns(const QStringList& captions) {
  // Extra captions are ignored, and fewer leave the remaining headers as they were.
  for (int c = 0; c < kColumnCount && c < captions.size(); ++c)
    proxy_->sourceModel()->setHeaderData(c, Qt::Horizontal, captions[c]);
}

void TPointListWindow::Search(const QString& text) {
  // The guard makes outside calls update the box. When the box's own signal comes back with the
  // same text, it does not set it again.
  if (search_->text() != text) search_->setText(text);
  // A fixed string matches as plain text, case-insensitively, with no wildcards, and an empty
  // string shows every row.
  proxy_->setFilterFixedString(text);
}

}  // namespace velmora
