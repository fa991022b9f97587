#pragma once
// The per-user folder of the CAD link's sockets: $XDG_RUNTIME_DIR/velmora-cad,
// else /tmp/velmora-cad-<uid>. It must be a directory (not a link) owned by the
// user with no access for group or others; sockets in it must be the user's.
#include <QString>

namespace velmora::cadlink {

enum class SocketKind { Ole, Dde };

// The folder's path (not checked).
QString SocketFolderPath();

// Creates the folder with mode 0700 when missing and checks it. Empty text when
// it may be used, else why not.
QString EnsureSocketFolder();
// Checks an existing folder without creating it.
QString CheckSocketFolder(const QString& folder);
// Checks a socket file: a socket owned by the user. Empty text when usable.
QString CheckSocketFile(const QString& path);

// "ole.<ProgID>" or "dde.<Service>", with '/' and bytes below 0x20 made '_'.
QString SocketFileName(SocketKind kind, const QString& name);
// The full path of that socket in the folder.
QString SocketPath(SocketKind kind, const QString& name);
// The socket a client connects to: SocketPath, or when no file has exactly that
// name, one whose name differs only in letter case (ProgIDs and DDE services
// are matched without regard to case, "AutoCad.Application" is
// "AutoCAD.Application").
QString FindSocketPath(SocketKind kind, const QString& name);

}  // namespace velmora::cadlink
