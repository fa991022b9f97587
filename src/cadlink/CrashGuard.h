#pragma once
// Creation of an automation object with the crash guard: the user's registry
// key SOFTWARE\Zelmat\Kadrix\coLog holds, per ProgID, "0" while a creation
// runs, "1" once it ended (well or not) and "2" when the user chose the more
// compatible way after a creation that never ended (the program crashed or
// hung in it).
#include <QString>

#include "cadlink/Automation.h"

namespace velmora {
class UserDialogs;
}

namespace velmora::cadlink {

inline constexpr char kCrashGuardKey[] = "SOFTWARE\\Zelmat\\Kadrix\\coLog";

QString CrashGuardValue(const QString& progId);

// With automatic settings on, a creation left unfinished ("0") asks once
// whether to try again (No stores "2"); "2" fails at once like a class that is
// not registered. Otherwise "0" is stored, the object created, "1" stored
// whatever happened, and a failure passes on (AutomationError).
Variant CreateGuarded(Automation& automation, const QString& progId, bool useAutoSettings,
                      UserDialogs& dialogs);

}  // namespace velmora::cadlink
