#pragma once
// The simulator's main window: titled and classed like the product it plays,
// the drawing view, the command line's transcript and the command line itself,
// which takes typed keys (Enter runs the line, Escape cancels).
#include <QMainWindow>

#include "CadSession.h"
#include "DrawingView.h"
#include "Platforms.h"

class QLineEdit;
class QPlainTextEdit;
class QLabel;

namespace cadsim {

class CadSimWindow : public QMainWindow {
  Q_OBJECT
 public:
  CadSimWindow(CadSession& session, const SimPlatform& platform);
  DrawingView& View() { return *view_; }
  // Title, picture and transcript after a change of the session.
  void Refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CadSession& session_;
  const SimPlatform& platform_;
  DrawingView* view_;
  QPlainTextEdit* transcript_;
  QLineEdit* commandLine_;
  QLabel* position_;
};

}  // namespace cadsim
