/*
 * Builds the LISP texts a CAD program runs to register itself with the link server; each function
 * only returns text, which other code sends.
 */
#include "cadlink/ServerRegistration.h"

#include "cadlink/ScriptStrings.h"

namespace velmora::cadlink {

QString RegistrationLisp(int platformCode) {
  return QStringLiteral(
             "(vl-load-com) (setq dcapp (vlax-get-or-create-object "
             "\"KadrixSvrConnector.DcConApplication\")) (vlax-invoke-method dcapp 'AddCadApp "
             "(vlax-get-Acad-Object) 0 %1) (vlax-release-object dcapp)")
      .arg(platformCode);
}

// The path goes through LispString, so quotes and backslashes in it survive inside the LISP
// string.
QString ProgeCadLoaderText(const QString& loaderPath) {
  return QStringLiteral("(command \"_-vbaload\" %1) (command \"_-vbarun\" \"AddCadApp\")")
      .arg(LispString(loaderPath));
}

// Both commands go to one (command ...) call here, where ProgeCadLoaderText uses two.
QString ZwCadLoaderText(const QString& loaderPath) {
  return QStringLiteral("(command \"_-vbaload\" %1 \"_-vbarun\" \"AddCadApp\")")
      .arg(LispString(loaderPath));
}

QString RegistrationLoadCommand(const QString& lspPath, bool progeCadForm) {
  // The two forms differ in the space after load and in the trailing carriage return.
  return progeCadForm ? QStringLiteral("(load %1)").arg(LispString(lspPath))
                      : QStringLiteral("(load%1)\r").arg(LispString(lspPath));
}

}  // namespace velmora::cadlink
