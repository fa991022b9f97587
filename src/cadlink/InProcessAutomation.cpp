/*
 * Serves automation calls from ServedProgram objects held in this process, keyed by ProgID. Active
 * programs answer GetActiveObject. Creators make a program on CreateObject, and that program then
 * becomes active. Every ProgID asked for is recorded, and property and method calls go straight to
 * the served object, with busy answers retried up to busyLimitMs_.
 */
#include "cadlink/InProcessAutomation.h"

#include "cadlink/BusyRetry.h"

namespace velmora::cadlink {

namespace {

// ProgIDs, like Windows class names, are matched without regard to case.
template <typename Map>
auto FindProgId(Map& map, const QString& progId) {
  // A linear search, because keys are compared with SameName and not with the map's own ordering.
  for (auto it = map.begin(); it != map.end(); ++it)
    if (SameName(it->first, progId)) return it;
  return map.end();
}

Variant ApplicationOf(const std::shared_ptr<ServedProgram>& program, const QString& progId) {
  auto application = program ? program->Application() : nullptr;
  if (!application)
    throw AutomationError(LinkError::Unreachable, "no active object of " + progId);
  // The program's application object is handed out as an object reference named "app".
  return ObjectRef{QStringLiteral("app"), application, 0};
}

}  // namespace

void InProcessAutomation::SetActive(const QString& progId, std::shared_ptr<ServedProgram> program) {
  auto found = FindProgId(active_, progId);
  // Erasing a match of any case first keeps one entry per ProgID; a nullptr program just removes
  // it.
  if (found != active_.end()) active_.erase(found);
  if (program) active_[progId] = std::move(program);
}

void InProcessAutomation::SetCreator(const QString& progId, Creator creator) {
  creators_[progId] = std::move(creator);
}

Variant InProcessAutomation::GetActiveObject(const QString& progId) {
  // Recorded before the search, so failed lookups appear in Lookups() as well.
  lookups_.push_back("active:" + progId);
  auto found = FindProgId(active_, progId);
  return ApplicationOf(found == active_.end() ? nullptr : found->second, progId);
}

Variant InProcessAutomation::CreateObject(const QString& progId) {
  lookups_.push_back("create:" + progId);
  auto active = FindProgId(active_, progId);
  // An active program wins over its creator, so later creations reuse the program already made.
  if (active != active_.end()) return ApplicationOf(active->second, progId);
  auto creator = FindProgId(creators_, progId);
  if (creator == creators_.end())
    throw AutomationError(LinkError::Unreachable, "no program is registered for " + progId);
  std::shared_ptr<ServedProgram> program;
  try {
    program = creator->second();
  } catch (const std::exception& e) {
    // Any standard exception from the creator becomes a Failed error with its text. A creator
    // returning nullptr fails in ApplicationOf, before the program could be stored as active.
    throw AutomationError(LinkError::Failed, QString::fromUtf8(e.what()));
  }
  const Variant application = ApplicationOf(program, progId);
  active_[progId] = program;
  return application;
}

std::shared_ptr<ServedObject> InProcessAutomation::ObjectOf(const Variant& object) const {
  auto served = object.ToObject().object;
  if (!served) throw AutomationError(LinkError::BadRef, QStringLiteral("not an object"));
  return served;
}

Variant InProcessAutomation::Get(const Variant& object, const QString& name,
                                 const VariantList& args) {
  auto served = ObjectOf(object);
  return ValueOrThrow(RetryWhileBusy([&] { return served->Get(name, args); }, busyLimitMs_));
}

void InProcessAutomation::Set(const Variant& object, const QString& name, const Variant& value,
                              const VariantList& args) {
  auto served = ObjectOf(object);
  ValueOrThrow(RetryWhileBusy([&] { return served->Set(name, value, args); }, busyLimitMs_));
}

Variant InProcessAutomation::Call(const Variant& object, const QString& name,
                                  const VariantList& args) {
  auto served = ObjectOf(object);
  return ValueOrThrow(RetryWhileBusy([&] { return served->Call(name, args); }, busyLimitMs_));
}

// Nothing is freed here; served objects are held through shared pointers.
void InProcessAutomation::Release(const Variant&) {}

}  // namespace velmora::cadlink
