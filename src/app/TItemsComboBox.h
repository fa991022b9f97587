#pragma once
// A drop-down list whose entries are one property, so a language file can
// translate them as a list ("<list>.items=first;second;...").
#include <QComboBox>
#include <QStringList>

namespace velmora {

class TItemsComboBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(QStringList items READ Items WRITE SetItems)

 public:
  using QComboBox::QComboBox;

  QStringList Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i) items << itemText(i);
    return items;
  }
  // Renames the entries in place; the selection stays on the same index.
  void SetItems(const QStringList& items) {
    for (int i = 0; i < items.size() && i < count(); ++i) setItemText(i, items[i]);
  }
};

}  // namespace velmora
