// velmora-startup-lisp FILE: writes the start-up LISP file of the CAD link
// (cadlink/LispRoutines.h) to FILE.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "cadlink/LispRoutines.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-startup-lisp FILE\n");
    return 2;
  }
  const QString path = QFile::decodeName(argv[1]);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(velmora::cadlink::StartupLispText().toUtf8()) < 0 || !file.flush()) {
    std::fprintf(stderr, "velmora-startup-lisp: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
