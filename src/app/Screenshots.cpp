/*
 * Makes each tab of the main window's "PageControl" current in turn, saves a grab of the window
 * per page and returns to the setup page afterwards.
 */
#include "app/Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>

#include "app/TDalveroFrm.h"

namespace velmora {

QStringList SaveScreenshots(TDalveroFrm& window, const QString& folder) {
  QStringList written;
  auto* pages = window.findChild<QTabWidget*>("PageControl");
  if (!pages || !QDir().mkpath(folder)) return written;
  for (int page = 0; page < pages->count(); ++page) {
    pages->setCurrentIndex(page);
    // Lets the newly current page lay itself out and paint before the window is grabbed.
    QApplication::processEvents();
    const QString file = QDir(folder).filePath(QString("page-%1.png").arg(page));
    if (window.grab().save(file)) written << file;
  }
  pages->setCurrentIndex(kPageSetup);
  return written;
}

}  // namespace velmora
