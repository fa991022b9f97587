/*
 * Finds the add-on's Python files beside the program and FreeCAD's user Mod folder, and copies the
 * files from the first into the second.
 */
#include "cadlink/FreeCadAddon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace velmora::cadlink {

namespace {

constexpr char kAddonFolderName[] = "VelmoraLink";

}  // namespace

QString FreeCadAddonSourceFolder() {
  return QCoreApplication::applicationDirPath() + "/freecad/" + kAddonFolderName;
}

QString FreeCadModFolder() {
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  // An unset or empty XDG_DATA_HOME falls back to the home folder's .local/share.
  if (data.isEmpty()) data = QDir::homePath() + "/.local/share";
  return data + "/FreeCAD/Mod";
}

AddonInstallResult InstallFreeCadAddon(const QString& source, const QString& modFolder) {
  AddonInstallResult result;
  const QStringList files = QDir(source).entryList({QStringLiteral("*.py")}, QDir::Files);
  // Without any .py file nothing is created, and `folder` stays empty in the result.
  if (files.isEmpty()) {
    result.error = source + ": no add-on files";
    return result;
  }
  result.folder = modFolder + "/" + kAddonFolderName;
  if (!QDir().mkpath(result.folder)) {
    result.error = "cannot create " + result.folder;
    return result;
  }
  for (const QString& name : files) {
    QFile in(source + "/" + name);
    QSaveFile out(result.folder + "/" + name);
    // Copying stops at the first failing file. Files committed before it stay in place, and `ok`
    // is set only after every file is committed. The reason given is the source's error if reading
    // failed, else the target's.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
        out.write(in.readAll()) < 0 || !out.commit()) {
      result.error = "cannot copy " + name + " to " + result.folder + ": " +
                     (in.error() != QFile::NoError ? in.errorString() : out.errorString());
      return result;
    }
  }
  result.ok = true;
  return result;
}

}  // namespace velmora::cadlink
