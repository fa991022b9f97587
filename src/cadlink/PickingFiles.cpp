#include "cadlink/PickingFiles.h"

#include <QFileInfo>

#include "common/SpecialFolders.h"
#include "common/TempFiles.h"

namespace velmora::cadlink {

QString PickingFolder() { return QString::fromStdString(GetTempDir()); }

QString PickAnswerPath() {
  return PickingFolder() + QFileInfo(QString::fromStdString(MakeTempFileName())).fileName();
}

QString ExchangeFile(const QString& name) { return PickingFolder() + name; }

}  // namespace velmora::cadlink
