/*
 * Checks the private folder that holds the link's sockets and the names of the socket files in it.
 * The folder's path is under XDG_RUNTIME_DIR, or in /tmp with the user id. EnsureSocketFolder and
 * CheckSocketFile return an empty text on success and a message otherwise. UseFreshRuntimeFolder
 * points SocketFolderPath at a new runtime folder, so each part starts with nothing in place.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <filesystem>

#include "LinkTestSupport.h"
#include "cadlink/SocketFolder.h"
#include "support/TestFolders.h"

namespace velmora::cadlink {
namespace {

TEST(SocketFolder, CreatedPrivateAndRefusedWhenOthersMayEnter) {
  const QString runtime = test::UseFreshRuntimeFolder();
  EXPECT_EQ(SocketFolderPath(), runtime + "/velmora-cad");
  EXPECT_EQ(EnsureSocketFolder(), "");
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(SocketFolderPath()).constData(), &info), 0);
  // Only the permission bits are compared: 0700 lets the owner alone list, enter and write.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(EnsureSocketFolder(), "");  // a second time: already there

  ::chmod(QFile::encodeName(SocketFolderPath()).constData(), 0750);
  // With group read and enter added (0750) the folder is refused; the mode is then set back to
  // 0700.
  EXPECT_NE(EnsureSocketFolder(), "");
  ::chmod(QFile::encodeName(SocketFolderPath()).constData(), 0700);

  // A file or a link in the folder's place is refused, not followed.
  test::UseFreshRuntimeFolder();
  // A plain file where the folder should be is refused.
  velmora::test::WriteFile(SocketFolderPath().toStdString(), "x");
  EXPECT_NE(EnsureSocketFolder(), "");
  const QString elsewhere = test::UseFreshRuntimeFolder();
  std::filesystem::create_directory((elsewhere + "/target").toStdString());
  ::chmod(QFile::encodeName(elsewhere + "/target").constData(), 0700);
  // A symbolic link is refused even though its target is a directory with mode 0700.
  std::filesystem::create_directory_symlink((elsewhere + "/target").toStdString(),
                                            SocketFolderPath().toStdString());
  EXPECT_NE(EnsureSocketFolder(), "");
  // A directory passed to CheckSocketFile is refused because it is not a socket.
  EXPECT_NE(CheckSocketFile(elsewhere + "/target"), "");  // not a socket
}

TEST(SocketFolder, FallsBackToTmpWithTheUserId) {
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  qunsetenv("XDG_RUNTIME_DIR");
  // The fallback is /tmp/velmora-cad- plus the numeric uid; for uid 1000 that is
  // /tmp/velmora-cad-1000.
  EXPECT_EQ(SocketFolderPath(), QStringLiteral("/tmp/velmora-cad-%1").arg(::getuid()));
  qputenv("XDG_RUNTIME_DIR", saved);
}

// Each name is "ole." or "dde." plus the server name. A slash and any control byte become _, while
// dots and non-ASCII letters are kept, so "../etc/passwd" gives "ole..._etc_passwd" with no path
// separator left.
TEST(SocketFolder, NamesReplaceSlashesAndControlBytes) {
  const struct {
    SocketKind kind;
    const char* name;
    const char* file;
  } cases[] = {
      {SocketKind::Ole, "AutoCAD.Application", "ole.AutoCAD.Application"},
      {SocketKind::Dde, "AutoCAD.R15.DDE", "dde.AutoCAD.R15.DDE"},
      {SocketKind::Ole, "../etc/passwd", "ole..._etc_passwd"},
      {SocketKind::Dde, "a\nb\tc\x1f", "dde.a_b_c_"},
      {SocketKind::Ole, "Zażółć", "ole.Zażółć"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SocketFileName(c.kind, QString::fromUtf8(c.name)), QString::fromUtf8(c.file));
}

}  // namespace
}  // namespace velmora::cadlink
