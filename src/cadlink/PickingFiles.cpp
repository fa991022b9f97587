#include "cadlink/PickingFiles.h"

#include "common/ExchangeFolder.h"

namespace velmora::cadlink {

QString PickingFolder() { return QString::fromStdString(ExchangeFolder()); }

QString PickAnswerPath() { return QString::fromStdString(MakeExchangeFileName()); }

QString ExchangeFile(const QString& name) {
  return QString::fromStdString(ExchangeFilePath(name.toStdString()));
}

}  // namespace velmora::cadlink
