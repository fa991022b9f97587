/*
 * Supplies the signals that let long automation calls keep waiting. A LongCall sets a work sign on
 * the automation for its lifetime, provided the automation is a LongCallLink, and clears it on
 * destruction. The signs are callables that answer whether work is still going on, either until a
 * deadline or while a counter changes, and MacroRunSeconds gives the deadline's length.
 */
#include "cadlink/LongCalls.h"

#include <QDeadlineTimer>
#include <QString>
#include <memory>

#include "cadlink/Automation.h"
#include "common/Registry.h"

namespace velmora::cadlink {

// When the automation is not a LongCallLink, the object does nothing in either the constructor or
// the destructor.
LongCall::LongCall(Automation& automation, WorkSign sign) : link_(dynamic_cast<LongCallLink*>(&automation)) {
  if (link_) link_->SetWorkSign(std::move(sign));
}

LongCall::~LongCall() {
  if (link_) link_->SetWorkSign({});
}

int MacroRunSeconds(const std::string& subKey) {
  // The user's value wins over the machine's; a value that is not a positive number is passed over.
  for (const RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
    bool isNumber = false;
    const int seconds =
        QString::fromStdString(ReadRegistryString(root, MainKeyPath(subKey), kMacroRunSecondsValue))
            .trimmed()
            .toInt(&isNumber);
    // The user's root is read first and the first valid value wins; e.g. " 30 " gives 30, while
    // "0", "-5" or "abc" fall through to the next root and then to the default.
    if (isNumber && seconds > 0) return seconds;
  }
  return kDefaultMacroRunSeconds;
}

WorkSign WorkingFor(int seconds) {
  // Held by shared_ptr so every copy of the function shares one deadline; WorkingFor(0) answers
  // false at once.
  auto deadline = std::make_shared<QDeadlineTimer>(static_cast<qint64>(seconds) * 1000);
  return [deadline] { return !deadline->hasExpired(); };
}

WorkSign WhileChanging(std::function<qint64()> count) {
  // The first call compares with the count taken here; e.g. 10 at creation, then 15 gives true,
  // and 15 again gives false.
  auto last = std::make_shared<qint64>(count());
  return [count = std::move(count), last] {
    const qint64 now = count();
    const bool changed = now != *last;
    *last = now;
    return changed;
  };
}

}  // namespace velmora::cadlink
