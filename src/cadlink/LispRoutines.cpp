#include "cadlink/LispRoutines.h"

#include <QCryptographicHash>

#include "cadlink/PickingTexts.h"
#include "cadlink/ScriptStrings.h"

namespace velmora::cadlink {
namespace {

constexpr int kStampDigits = 16;

const char* const kPutRoutine[] = {
    "(defun ZM_PUT (h pts / e out)",
    "(setq e (handent h) out nil)",
    "(foreach g (entget e)",
    "(if (and pts (= (car g) (car (car pts))))",
    "(setq out (cons (car pts) out) pts (cdr pts))",
    "(setq out (cons g out))))",
    "(entmod (reverse out))",
    "(entupd e))"};

QStringList Routines() {
  QStringList lines;
  for (LispPickRoutine routine :
       {LispPickRoutine::Point, LispPickRoutine::Rectangle, LispPickRoutine::Element})
    lines << LispPickDefinition(routine);
  lines << LispPutDefinition();
  return lines;
}

}  // namespace

QStringList LispPutDefinition() {
  QStringList lines;
  for (const char* line : kPutRoutine) lines << QString::fromUtf8(line);
  return lines;
}

QString LispRoutinesStamp() {
  const QByteArray text = Routines().join(u'\n').toUtf8();
  return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(kStampDigits));
}

QString StartupLispText() {
  QStringList lines{
      QStringLiteral(";; velmora.lsp: the routines the Velmora CAD link would otherwise send to"),
      QStringLiteral(";; every drawing. Made by the build from the link's own texts; do not edit."),
      QStringLiteral(";; Load it with every drawing (the program's start-up suite or a script given"),
      QStringLiteral(";; with its /B switch that runs (load \"velmora.lsp\"))."),
  };
  lines << Routines();
  lines << QStringLiteral("(setq ZM_VELMORA_LISP ") + LispString(LispRoutinesStamp()) + u')';
  lines << QStringLiteral("(princ)");
  return lines.join(u'\n') + u'\n';
}

QString LispRoutinesProbe(const QString& answerPath) {
  return QStringLiteral("(if (equal ZM_VELMORA_LISP ") + LispString(LispRoutinesStamp()) +
         QStringLiteral(") (progn (setq zm_pf (open ") + LispString(answerPath) +
         QStringLiteral(" \"w\")) (write-line \"1\" zm_pf) (close zm_pf) (setq zm_pf nil)))");
}

}  // namespace velmora::cadlink
