/*
 * Shows added file paths as a flat, multi-select list of three columns, with the full path held in
 * its own column, which Paths reads back in list order. Entries carry no identity beyond their
 * row, so the same path can appear twice. Select-all and invert set each item's selection flag.
 * RemoveSelected deletes the flagged items, and Clear is just those two steps in turn. The columns
 * property reads and writes the header captions as one list.
 */
#include "app/TFileListView.h"

#include <QFileInfo>
#include <QHeaderView>

namespace velmora {

namespace {
struct ColumnSpec {
  const char* caption;
  int width;
};
// Widths are in pixels, and array order matches kFileNameColumn, kStatusColumn and
// kFullPathColumn.
constexpr ColumnSpec kColumns[] = {{"Nazwa pliku", 100}, {"Status", 60}, {"Pełna ścieżka", 360}};
}  // namespace

TFileListView::TFileListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setContextMenuPolicy(Qt::CustomContextMenu);
  QStringList captions;
  for (const ColumnSpec& c : kColumns) captions << QString::fromUtf8(c.caption);
  SetColumns(captions);
  int i = 0;
  for (const ColumnSpec& c : kColumns) setColumnWidth(i++, c.width);
}

QStringList TFileListView::Columns() const {
  QStringList captions;
  for (int i = 0; i < columnCount(); ++i) captions << headerItem()->text(i);
  return captions;
}

void TFileListView::SetColumns(const QStringList& captions) {
  // The column count never shrinks. Passing fewer captions renames only the leading columns.
  setColumnCount(std::max<int>(columnCount(), captions.size()));
  for (int i = 0; i < captions.size(); ++i) headerItem()->setText(i, captions[i]);
}

void TFileListView::AddFile(const QString& path) {
  auto* item = new QTreeWidgetItem(this);
  item->setText(kFileNameColumn, QFileInfo(path).fileName());
  item->setText(kStatusColumn, QString());
  item->setText(kFullPathColumn, path);
}

QStringList TFileListView::Paths() const {
  QStringList paths;
  for (int i = 0; i < topLevelItemCount(); ++i) paths << topLevelItem(i)->text(kFullPathColumn);
  return paths;
}

void TFileListView::SelectAll() {
  for (int i = 0; i < topLevelItemCount(); ++i) topLevelItem(i)->setSelected(true);
}

void TFileListView::InvertSelection() {
  for (int i = 0; i < topLevelItemCount(); ++i)
    topLevelItem(i)->setSelected(!topLevelItem(i)->isSelected());
}

void TFileListView::RemoveSelected() {
  // Going backwards matters because takeTopLevelItem shifts the later rows up, and a forward loop
  // would skip the row after each removal. The taken item is no longer owned by the tree, hence
  // the delete.
  for (int i = topLevelItemCount() - 1; i >= 0; --i)
    if (topLevelItem(i)->isSelected()) delete takeTopLevelItem(i);
}

void TFileListView::Clear() {
  SelectAll();
  RemoveSelected();
}

}  // namespace velmora
