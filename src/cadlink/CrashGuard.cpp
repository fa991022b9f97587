/*
 * Guards the creation of a CAD program's automation object with a per-ProgID marker under the
 * current user's registry key: kStarted is stored before creation and kFinished after it, whether
 * it succeeds or throws, so a kStarted found later means an earlier creation never came back. With
 * auto settings on, the user is then asked, and answering No stores kCompatible, which makes every
 * later creation throw as unreachable without trying.
 */
#include "cadlink/CrashGuard.h"

#include "common/Messages.h"
#include "common/Registry.h"
#include "common/UserDialogs.h"

namespace velmora::cadlink {

namespace {

constexpr char kStarted[] = "0";
constexpr char kFinished[] = "1";
constexpr char kCompatible[] = "2";

void Store(const QString& progId, const char* value) {
  WriteRegistryString(RegistryRoot::CurrentUser, kCrashGuardKey, progId.toStdString(), value);
}

}  // namespace

QString CrashGuardValue(const QString& progId) {
  return QString::fromStdString(
      ReadRegistryString(RegistryRoot::CurrentUser, kCrashGuardKey, progId.toStdString()));
}

Variant CreateGuarded(Automation& automation, const QString& progId, bool useAutoSettings,
                      UserDialogs& dialogs) {
  if (useAutoSettings && CrashGuardValue(progId) == kStarted) {
    const std::string question = TranslateMessage("KadrixcoErrorDetected");
    if (dialogs.AskYesNo(question, {}, MessageIcon::Error) == DialogAnswer::No)
      Store(progId, kCompatible);
  }
  if (useAutoSettings && CrashGuardValue(progId) == kCompatible)
    throw AutomationError(LinkError::Unreachable, "class not registered: " + progId);
  Store(progId, kStarted);
  try {
    Variant object = automation.CreateObject(progId);
    Store(progId, kFinished);
    return object;
  } catch (...) {
    Store(progId, kFinished);
    throw;
  }
}

}  // namespace velmora::cadlink
