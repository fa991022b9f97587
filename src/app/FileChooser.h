#pragma once
// Open and save dialogs with the user's places (home, desktop, documents) in
// their side bar. Tests put a chooser of their own in its place.
#include <QString>
#include <QStringList>

class QWidget;

namespace velmora {

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // `filter` as Qt takes it ("CSV (*.csv);;Wszystkie pliki (*)"). Empty when cancelled.
  virtual QStringList OpenFiles(QWidget* parent, const QString& filter, bool several) = 0;
  virtual QString SaveFile(QWidget* parent, const QString& filter, const QString& suffix) = 0;
};

class QtFileChooser : public FileChooser {
 public:
  QStringList OpenFiles(QWidget* parent, const QString& filter, bool several) override;
  QString SaveFile(QWidget* parent, const QString& filter, const QString& suffix) override;
};

}  // namespace velmora
