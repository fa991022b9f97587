#include "cadtransform/AbortFlag.h"

#include <QFile>

#include "common/ExchangeFolder.h"

namespace velmora::cadtransform {

// In the link's exchange folder, where the abort window looks for them (empty
// when that folder may not be used).
QString RunMarkerPath() { return QString::fromStdString(ExchangeFilePath(kRunMarkerFile)); }
QString AbortFlagPath() { return QString::fromStdString(ExchangeFilePath(kAbortFlagFile)); }

AbortTest AbortFlagTest() {
  return [path = AbortFlagPath()] { return !path.isEmpty() && QFile::exists(path); };
}

}  // namespace velmora::cadtransform
