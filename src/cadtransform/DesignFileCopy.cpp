#include "cadtransform/DesignFileCopy.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

#include "common/ExchangeFolder.h"
#include "common/FileHelpers.h"

namespace velmora::cadtransform {
namespace {

namespace fs = std::filesystem;

// Beside the design (the same file system, so putting it back is a rename,
// and no limit of the exchange folder's memory-backed file system), hidden;
// the suffix stays, so MicroStation opens it as the same kind of file.
QString CopyBeside(const QString& path) {
  const QFileInfo file(path);
  const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
  return file.absolutePath() + QStringLiteral("/.") + file.completeBaseName() + QStringLiteral("-velmora-") +
         QString::number(QCoreApplication::applicationPid()) + suffix;
}

QString CopyInExchangeFolder(const QString& path) {
  const std::string name = MakeExchangeFileName();
  if (name.empty()) return {};
  const QString suffix = QFileInfo(path).suffix();
  return QString::fromStdString(name) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

}  // namespace

bool DesignFileCopy::Take(const QString& path) {
  Drop();
  for (const QString& copy : {CopyBeside(path), CopyInExchangeFolder(path)}) {
    if (copy.isEmpty()) continue;
    if (CopyFileTo(path.toStdString(), copy.toStdString())) {
      path_ = path;
      copy_ = copy;
      return true;
    }
    QFile::remove(copy);
  }
  return false;
}

bool DesignFileCopy::PutBack() const {
  if (!Taken()) return false;
  // A link stays a link: the file it points to is put back.
  std::error_code ec;
  fs::path target = path_.toStdString();
  if (fs::is_symlink(target, ec)) target = fs::weakly_canonical(target, ec);
  if (ec) return false;
  // Written in full beside the file, then renamed over it in one step.
  const fs::path companion = target.string() + ".velmora-back";
  if (!CopyFileTo(copy_.toStdString(), companion.string())) {
    fs::remove(companion, ec);
    return false;
  }
  fs::rename(companion, target, ec);
  if (ec) fs::remove(companion, ec);
  return !ec;
}

QString DesignFileCopy::StandIn() {
  if (!Taken()) return {};
  if (standIn_.isEmpty()) {
    const QFileInfo copy(copy_);
    const QString suffix = copy.suffix().isEmpty() ? QString() : QLatin1Char('.') + copy.suffix();
    const QString standIn = copy.absolutePath() + QLatin1Char('/') + copy.completeBaseName() + QStringLiteral("-shown") + suffix;
    if (!CopyFileTo(copy_.toStdString(), standIn.toStdString())) {
      QFile::remove(standIn);
      return {};
    }
    standIn_ = standIn;
  }
  return standIn_;
}

QString DesignFileCopy::KeptName(const QString& design) {
  return design + QStringLiteral(".orig");
}

QString DesignFileCopy::Keep() {
  QString kept = copy_;
  const QString visible = KeptName(path_);
  if (!kept.isEmpty() && QFile::rename(kept, visible)) kept = visible;
  copy_.clear();
  Drop();
  return kept;
}

void DesignFileCopy::Drop() {
  if (!copy_.isEmpty()) QFile::remove(copy_);
  if (!standIn_.isEmpty()) QFile::remove(standIn_);
  copy_.clear();
  standIn_.clear();
  path_.clear();
}

}  // namespace velmora::cadtransform
