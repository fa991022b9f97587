#pragma once
// One page of the main window's page control; its caption is the page's tab
// text, so a language file can translate it as "<page>.caption".
#include <QWidget>

class QTabWidget;

namespace velmora {

class TTabSheet : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString caption READ Caption WRITE SetCaption)

 public:
  TTabSheet(QTabWidget* pages, const char* name, const QString& caption);

  QString Caption() const;
  void SetCaption(const QString& caption);

 private:
  QTabWidget* pages_;
};

}  // namespace velmora
