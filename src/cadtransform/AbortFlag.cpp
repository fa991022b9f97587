#include "cadtransform/AbortFlag.h"

#include <QFile>

#include "common/ExchangeFolder.h"

namespace velmora::cadtransform {
namespace {

// Where the abort window looks: the CAD link's private exchange folder.
QString InExchangeFolder(const char* name) { return QString::fromStdString(ExchangeFilePath(name)); }

}  // namespace

QString RunMarkerPath() { return InExchangeFolder(kRunMarkerFile); }
QString AbortFlagPath() { return InExchangeFolder(kAbortFlagFile); }

AbortTest AbortFlagTest() {
  return [path = AbortFlagPath()] { return !path.isEmpty() && QFile::exists(path); };
}

}  // namespace velmora::cadtransform
