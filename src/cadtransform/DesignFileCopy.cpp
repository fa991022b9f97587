#include "cadtransform/DesignFileCopy.h"

#include <QFile>
#include <QFileInfo>

#include "common/ExchangeFolder.h"
#include "common/FileHelpers.h"

namespace velmora::cadtransform {

bool DesignFileCopy::Take(const QString& path) {
  Drop();
  const std::string name = MakeExchangeFileName();
  if (name.empty()) return false;
  // The copy keeps the design's suffix: MicroStation opens it as the same kind of file.
  const QString suffix = QFileInfo(path).suffix();
  const QString copy = QString::fromStdString(name) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
  if (!CopyFileTo(path.toStdString(), copy.toStdString())) {
    QFile::remove(copy);
    return false;
  }
  path_ = path;
  copy_ = copy;
  return true;
}

bool DesignFileCopy::PutBack() const {
  if (!Taken()) return false;
  const auto bytes = ReadFileBytes(copy_.toStdString());
  return bytes && WriteTextFile(*bytes, path_.toStdString());
}

void DesignFileCopy::Drop() {
  if (!copy_.isEmpty()) QFile::remove(copy_);
  copy_.clear();
  path_.clear();
}

}  // namespace velmora::cadtransform
