#include "cadlink/PickingFiles.h"

#include "common/ExchangeFolder.h"

namespace velmora::cadlink {

QString PickingFolder() { return QString::fromStdString(ExchangeFolder()); }

// Empty when the folder may not be used (never a name relative to the current folder).
QString PickAnswerPath() { return QString::fromStdString(MakeExchangeFileName()); }

QString ExchangeFile(const QString& name) {
  return QString::fromStdString(ExchangeFilePath(name.toStdString()));
}

}  // namespace velmora::cadlink
