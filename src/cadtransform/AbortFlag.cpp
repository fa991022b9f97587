#include "cadtransform/AbortFlag.h"

#include <QFile>

#include "common/SpecialFolders.h"

namespace velmora::cadtransform {

QString RunMarkerPath() { return QString::fromStdString(GetTempDir()) + QLatin1String(kRunMarkerFile); }
QString AbortFlagPath() { return QString::fromStdString(GetTempDir()) + QLatin1String(kAbortFlagFile); }

AbortTest AbortFlagTest() {
  return [path = AbortFlagPath()] { return QFile::exists(path); };
}

}  // namespace velmora::cadtransform
