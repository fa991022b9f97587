/*
 * Builds the main window around a CadSession: a vertical splitter with the drawing view above, the
 * transcript and command line below, and the cursor's drawing position in the status bar. A line
 * entered on the command line goes to the session with a carriage return. Escape either cancels a
 * pick waiting in the view or reaches the session as an escape character. After each of these,
 * Refresh redraws the title, transcript and view from the session's state.
 */
#include "CadSimWindow.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace cadsim {

CadSimWindow::CadSimWindow(CadSession& session, const SimPlatform& platform)
    : session_(session), platform_(platform) {
  auto* splitter = new QSplitter(Qt::Vertical, this);
  view_ = new DrawingView(session, splitter);
  auto* bottom = new QWidget(splitter);
  auto* layout = new QVBoxLayout(bottom);
  layout->setContentsMargins(0, 0, 0, 0);
  transcript_ = new QPlainTextEdit(bottom);
  transcript_->setReadOnly(true);
  transcript_->setObjectName(QStringLiteral("transcript"));
  commandLine_ = new QLineEdit(bottom);
  commandLine_->setObjectName(QStringLiteral("commandLine"));
  commandLine_->setPlaceholderText(QStringLiteral("Command:"));
  layout->addWidget(transcript_);
  layout->addWidget(commandLine_);
  // The drawing gets four parts of the height for each part the command area gets.
  splitter->setStretchFactor(0, 4);
  splitter->setStretchFactor(1, 1);
  setCentralWidget(splitter);
  position_ = new QLabel(this);
  statusBar()->addPermanentWidget(position_);
  resize(900, 650);

  // Key presses on both widgets pass through eventFilter, so Escape is caught whichever one has
  // focus. The focus proxies send typing to the command line even after a click in the view.
  commandLine_->installEventFilter(this);
  view_->installEventFilter(this);
  setFocusProxy(commandLine_);
  view_->setFocusProxy(commandLine_);
  commandLine_->setFocus();

  connect(commandLine_, &QLineEdit::returnPressed, this, [this] {
    const std::string line = commandLine_->text().toStdString();
    commandLine_->clear();
    session_.Type(line + "\r");
    Refresh();
  });
  connect(view_, &DrawingView::positionChanged, this, [this](double x, double y) {
    position_->setText(QString::number(x, 'f', 4) + QStringLiteral(", ") + QString::number(y, 'f', 4));
  });
  Refresh();
}

void CadSimWindow::Refresh() {
  const std::string& path = session_.Document().path;
  // A drawing without a path is titled as the default unnamed drawing.
  const QString name = path.empty() ? QStringLiteral("Drawing1.dwg") : QFileInfo(QString::fromStdString(path)).fileName();
  setWindowTitle(QString::fromStdString(platform_.titlePrefix) + QStringLiteral(" - [") + name + QStringLiteral("]"));
  const QString text = QString::fromStdString(session_.Transcript());
  // The text is replaced and scrolled to its end only when the session's transcript differs, so a
  // refresh without new output leaves the user's scroll position alone.
  if (transcript_->toPlainText() != text) {
    transcript_->setPlainText(text);
    transcript_->verticalScrollBar()->setValue(transcript_->verticalScrollBar()->maximum());
  }
  view_->update();
}

bool CadSimWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    if (view_->Waiting()) {
      view_->Cancel();
    } else {
      commandLine_->clear();
      session_.Type("\x1b");
      Refresh();
    }
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace cadsim
