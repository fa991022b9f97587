// The real main window on Qt's offscreen platform: chooses SOURCE and TARGET
// on page 0, lists the files named in LIST_FILE (one path a line) on page 2,
// presses "Start !" and answers every question with Yes. Prints the closing
// message's first line and the seconds the run took.
//   velmora-window-files-bench SOURCE TARGET LIST_FILE
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

#include "app/DesktopProgram.h"
#include "app/VelmoraApplication.h"

namespace {

bool Choose(velmora::TDalveroFrm& window, const char* name, const QString& text) {
  auto* list = window.findChild<QComboBox*>(name);
  const int index = list ? list->findText(text) : -1;
  if (index < 0) return false;
  list->setCurrentIndex(index);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: velmora-window-files-bench SOURCE TARGET LIST_FILE\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  velmora::VelmoraApplication application(argc, argv);
  velmora::DesktopProgram program(&application);
  QString closing;
  program.Dialogs().OnShow = [&closing](QMessageBox& box) {
    if (box.icon() != QMessageBox::Question) closing = box.text().section('\n', 0, 0);
    QTimer::singleShot(0, &box, [&box] { box.done(QMessageBox::Yes); });
  };
  velmora::TDalveroFrm& window = program.Window();
  window.show();
  QApplication::processEvents();
  if (!Choose(window, "ComboBoxProj1", QString::fromLocal8Bit(argv[1])) ||
      !Choose(window, "ComboBoxProj2", QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "unknown system\n");
    return 1;
  }
  QFile listFile(QString::fromLocal8Bit(argv[3]));
  if (!listFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "cannot read %s\n", argv[3]);
    return 1;
  }
  QStringList paths;
  while (!listFile.atEnd()) {
    const QString line = QString::fromLocal8Bit(listFile.readLine()).trimmed();
    if (!line.isEmpty()) paths << line;
  }
  window.findChild<QTabWidget*>("PageControl")->setCurrentIndex(velmora::kPageFiles);
  window.DropFiles(paths);
  QElapsedTimer clock;
  clock.start();
  window.findChild<QToolButton*>("BtnTransformTXTNow")->click();
  std::printf("%s\n%.3f s\n", closing.toLocal8Bit().constData(), clock.elapsed() / 1000.0);
  return 0;
}
