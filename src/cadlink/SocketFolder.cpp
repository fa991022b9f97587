/*
 * Finds, creates and checks the per-user socket folder and the socket files in it, and turns a
 * kind and a name into a socket path. Paths pass through QFile::encodeName and decodeName to meet
 * the byte-string helpers and system calls.
 */
#include "cadlink/SocketFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "common/ExchangeFolder.h"

namespace velmora::cadlink {

namespace {

constexpr mode_t kFolderMode = 0700;

// Reads errno, so it is called right after the failing call.
QString SystemError(const QString& what, const QString& path) {
  return what + " " + path + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

QString SocketFolderPath() { return QFile::decodeName(QByteArray::fromStdString(LinkFolderPath())); }

QString CheckSocketFolder(const QString& folder) {
  return QFile::decodeName(
      QByteArray::fromStdString(CheckPrivateFolder(QFile::encodeName(folder).toStdString())));
}

QString EnsureSocketFolder() {
  const QString folder = SocketFolderPath();
  const QByteArray path = QFile::encodeName(folder);
  // An existing folder is no error; either way it then goes through CheckSocketFolder.
  if (::mkdir(path.constData(), kFolderMode) != 0 && errno != EEXIST)
    return SystemError("cannot create", folder);
  return CheckSocketFolder(folder);
}

QString CheckSocketFile(const QString& socketPath) {
  struct stat info {};
  const QByteArray path = QFile::encodeName(socketPath);
  // lstat, not stat, so a symbolic link is seen as a link and refused as no socket.
  if (::lstat(path.constData(), &info) != 0) return SystemError("cannot inspect", socketPath);
  if (!S_ISSOCK(info.st_mode)) return socketPath + " is not a socket";
  if (info.st_uid != ::getuid()) return socketPath + " belongs to another user";
  return {};
}

QString SocketFileName(SocketKind kind, const QString& name) {
  QString safe = name;
  // Example: Ole with name a/b gives ole.a_b.
  for (QChar& c : safe)
    if (c == u'/' || c.unicode() < 0x20) c = u'_';
  return (kind == SocketKind::Ole ? QStringLiteral("ole.") : QStringLiteral("dde.")) + safe;
}

QString SocketPath(SocketKind kind, const QString& name) {
  return SocketFolderPath() + "/" + SocketFileName(kind, name);
}

QString FindSocketPath(SocketKind kind, const QString& name) {
  const QString exact = SocketPath(kind, name);
  if (QFileInfo::exists(exact)) return exact;
  const QString wanted = SocketFileName(kind, name);
  // QDir::System is what lists socket files; the first entry equal to the wanted name but for
  // letter case is taken.
  const QStringList files = QDir(SocketFolderPath()).entryList(QDir::System | QDir::NoDotAndDotDot);
  for (const QString& file : files)
    if (file.compare(wanted, Qt::CaseInsensitive) == 0) return SocketFolderPath() + "/" + file;
  // With no match the exact path is still returned.
  return exact;
}

}  // namespace velmora::cadlink
