/*
 * Qt versions of the file chooser. Each call builds a modal QFileDialog with the user's home,
 * desktop and documents folders in its side bar, runs it, and returns the chosen path or paths, or
 * an empty result on cancel.
 */
#include "app/FileChooser.h"

#include <QFileDialog>
#include <QStandardPaths>
#include <QUrl>

namespace velmora {

namespace {

// The places bar: the user's home, desktop and documents.
void AddPlaces(QFileDialog& dialog) {
  QList<QUrl> places;
  for (auto location : {QStandardPaths::HomeLocation, QStandardPaths::DesktopLocation,
                        QStandardPaths::DocumentsLocation})
    places << QUrl::fromLocalFile(QStandardPaths::writableLocation(location));
  // Side-bar URLs take effect only in Qt's own dialog, so the native one is turned off.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setSidebarUrls(places);
}

}  // namespace

QStringList QtFileChooser::OpenFiles(QWidget* parent, const QString& filter, bool several) {
  QFileDialog dialog(parent);
  AddPlaces(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // ExistingFiles lets several files be chosen; both modes accept only files that exist.
  dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setNameFilter(filter);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString QtFileChooser::SaveFile(QWidget* parent, const QString& filter, const QString& suffix) {
  QFileDialog dialog(parent);
  AddPlaces(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix(suffix);  // the overwrite question is the dialog's own
  // A cancelled dialog or an empty selection gives an empty string.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace velmora
