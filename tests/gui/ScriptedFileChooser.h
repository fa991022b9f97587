#pragma once
// Answers the window's open and save dialogs from the test: `open` is the file
// chosen to open (none when empty), `save` the name chosen to save (cancelled
// when empty); `filterShown` keeps the filter of the last open dialog.

#include <QString>
#include <QStringList>

#include "app/FileChooser.h"

namespace velmora::test {

class ScriptedFileChooser : public FileChooser {
 public:
  QString open;
  QString save;
  QString filterShown;
  QStringList OpenFiles(QWidget*, const QString& filter, bool) override {
    filterShown = filter;
    return open.isEmpty() ? QStringList() : QStringList{open};
  }
  QString SaveFile(QWidget*, const QString&, const QString&) override { return save; }
};

}  // namespace velmora::test
