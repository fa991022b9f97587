#pragma once
// The wait dialog: shown while the program waits for a file that another
// program writes; checks the file once a second; "Przerwij" gives up.
#include <QDialog>

#include "common/WaitForFile.h"

class QLabel;
class QTimer;

namespace velmora {

class TopmostWindow;

class TWaitFrm : public QDialog {
  Q_OBJECT
 public:
  TWaitFrm(WaitFileWatch& watch, QWidget* parent = nullptr);

 private:
  void Tick();

  WaitFileWatch& watch_;
  QLabel* label_;
  QTimer* timer_;
  QPoint onScreen_;
};

// The program's WaitDialog: TWaitFrm, translated, on the main window.
class QtWaitDialog : public WaitDialog {
 public:
  QtWaitDialog(QWidget* parent, TopmostWindow* window) : parent_(parent), window_(window) {}
  int ShowModal(WaitFileWatch& watch) override;

 private:
  QWidget* parent_;
  TopmostWindow* window_;
};

}  // namespace velmora
