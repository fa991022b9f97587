/*
 * Maps Automation calls onto socket connections, one LinkConnection per ProgID, kept in links_
 * under a link number that starts at 1 and is stamped into every reference a call returns. Each
 * call finds its connection by the object's link number, refuses arguments stamped with another
 * link, retries while the program is busy and stamps the result; a Closed result drops the
 * connection and its ProgID entry. Link 0 names no connection, so BatchLink uses it for none.
 */
#include "cadlink/SocketAutomation.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>

#include "cadlink/BusyRetry.h"
#include "cadlink/ValueRefs.h"
#include "common/Registry.h"
#include "platform/RunProgram.h"

namespace velmora::cadlink {

namespace {

// Pause between connection attempts to a program CreateObject has just started.
constexpr int kCreatePollMs = 100;

// Marks every reference in a value as belonging to connection `link`.
void Stamp(Variant& value, int link) {
  // A value for which HoldsObject is false stays as it is; otherwise an object takes the link and
  // a list is stamped item by item, nested lists included.
  if (!HoldsObject(value)) return;
  if (value.IsObject()) {
    ObjectRef ref = value.ToObject();
    ref.link = link;
    value = std::move(ref);
    return;
  }
  VariantList items = value.ToList();
  for (Variant& item : items) Stamp(item, link);
  value = std::move(items);
}

// True when every reference in the value, nested lists included, carries `link`; a value with no
// reference passes.
bool RefsBelongTo(const Variant& value, int link) {
  switch (value.kind()) {
    case Variant::Kind::Object:
      return value.ToObject().link == link;
    case Variant::Kind::Array:
      // Items that hold no reference (the numbers of a point) are passed over here.
      for (const Variant& item : value.ToList()) {
        const Variant::Kind kind = item.kind();
        if ((kind == Variant::Kind::Object || kind == Variant::Kind::Array) && !RefsBelongTo(item, link))
          return false;
      }
      return true;
    default:
      return true;
  }
}

bool RefsBelongTo(const VariantList& values, int link) {
  for (const Variant& value : values)
    if (!RefsBelongTo(value, link)) return false;
  return true;
}

// A value that may hold a reference, told without a call.
bool MayHoldObject(const Variant& value) {
  return value.kind() == Variant::Kind::Object || value.kind() == Variant::Kind::Array;
}

}  // namespace

// The current user's registry is read first, the local machine only when that is empty; the
// command is split into program and arguments as QProcess does, giving an empty list for an
// unregistered ProgID.
QStringList RegisteredProgram(const QString& progId) {
  const std::string key = kProgramsKey;
  std::string command = ReadRegistryString(RegistryRoot::CurrentUser, key, progId.toStdString());
  if (command.empty())
    command = ReadRegistryString(RegistryRoot::LocalMachine, key, progId.toStdString());
  return QProcess::splitCommand(QString::fromStdString(command));
}

SocketAutomation::SocketAutomation(SocketAutomationOptions options)
    : options_(std::move(options)) {}

SocketAutomation::~SocketAutomation() = default;

// Only the open connections take the sign; options_.timeouts is left as it was.
void SocketAutomation::SetWorkSign(WorkSign sign) {
  LinkTimeouts timeouts = options_.timeouts;
  timeouts.stillWorking = std::move(sign);
  for (const auto& [link, connection] : links_) connection->SetTimeouts(timeouts);
}

void SocketAutomation::DisconnectAll() {
  // nextLink_ is not reset, so a reference handed out before keeps a number no connection has and
  // ConnectionOf refuses it.
  links_.clear();
  linkOfProgId_.clear();
}

int SocketAutomation::OpenConnections() const {
  int open = 0;
  for (const auto& [link, connection] : links_) open += connection->IsOpen() ? 1 : 0;
  return open;
}

// An open connection for the ProgID gives the same application reference again; a closed one is
// dropped and reopened. A link number is taken only once Open succeeds.
LinkResult SocketAutomation::Connect(const QString& progId, Variant& application) {
  auto known = linkOfProgId_.find(progId);
  if (known != linkOfProgId_.end()) {
    auto link = links_.find(known->second);
    if (link != links_.end() && link->second->IsOpen()) {
      application = ObjectRef{QStringLiteral("app"), nullptr, known->second};
      return LinkResult::Value();
    }
    if (link != links_.end()) links_.erase(link);
    linkOfProgId_.erase(known);
  }
  auto connection = std::make_unique<LinkConnection>(options_.timeouts);
  LinkResult opened = connection->Open(SocketKind::Ole, progId, options_.clientName);
  if (!opened.ok()) return opened;
  const int link = nextLink_++;
  links_[link] = std::move(connection);
  linkOfProgId_[progId] = link;
  application = ObjectRef{QStringLiteral("app"), nullptr, link};
  return LinkResult::Value();
}

Variant SocketAutomation::GetActiveObject(const QString& progId) {
  Variant application;
  const LinkResult result = Connect(progId, application);
  if (!result.ok())
    throw AutomationError(result.error, "no active object of " + progId + ": " + result.message);
  return application;
}

Variant SocketAutomation::CreateObject(const QString& progId) {
  Variant application;
  if (Connect(progId, application).ok()) return application;  // one instance serves all
  const QStringList command = RegisteredProgram(progId);
  if (command.isEmpty())
    throw AutomationError(LinkError::Unreachable, "no program is registered for " + progId);
  std::vector<std::string> arguments;
  // command.front() is the program; items from index 1 on are its arguments.
  for (qsizetype i = 1; i < command.size(); ++i) arguments.push_back(command[i].toStdString());
  if (!RunProgram(command.front().toStdString(), arguments))
    throw AutomationError(LinkError::Unreachable, "cannot start " + command.front());
  QDeadlineTimer deadline(options_.createWaitMs);
  LinkResult last;
  // With createWaitMs 30000 and 100 ms sleeps this makes at most about 300 attempts; the last
  // error is kept for the message.
  do {
    QThread::msleep(kCreatePollMs);
    last = Connect(progId, application);
    if (last.ok()) return application;
  } while (!deadline.hasExpired());
  throw AutomationError(LinkError::Unreachable,
                        command.front() + " did not answer as " + progId + ": " + last.message);
}

// Throws BadRef for a value that is no object or whose link no connection holds now, as after
// Forget or DisconnectAll.
LinkConnection& SocketAutomation::ConnectionOf(const Variant& object) {
  const ObjectRef& ref = object.ToObject();
  auto link = links_.find(ref.link);
  if (!object.IsObject() || link == links_.end())
    throw AutomationError(LinkError::BadRef, QStringLiteral("not an object of a live connection"));
  return *link->second;
}

// Throws BadRef when an argument or the set value holds a reference stamped with another link; the
// default empty value passes.
void SocketAutomation::CheckArguments(int link, const VariantList& args, const Variant& value) const {
  if (!RefsBelongTo(args, link) || !RefsBelongTo(value, link))
    throw AutomationError(LinkError::BadRef,
                            QStringLiteral("an object of another program passed as an argument"));
}

// Drops the connection and every ProgID entry pointing to it, so the next Connect for those
// ProgIDs opens a new one.
void SocketAutomation::Forget(int link) {
  links_.erase(link);
  for (auto it = linkOfProgId_.begin(); it != linkOfProgId_.end();)
    it = it->second == link ? linkOfProgId_.erase(it) : std::next(it);
}

// Shared tail of Get, Set and Call: a Closed error forgets the link before ValueOrThrow handles
// the failure; a success has its references stamped.
Variant SocketAutomation::Finish(int link, LinkResult result) {
  // The program went away: its references go with the connection.
  if (result.error == LinkError::Closed) Forget(link);
  if (!result.ok()) ValueOrThrow(result);
  Stamp(result.value, link);
  return std::move(result.value);
}

Variant SocketAutomation::Get(const Variant& object, const QString& name, const VariantList& args) {
  LinkConnection& connection = ConnectionOf(object);
  const int link = object.ToObject().link;
  CheckArguments(link, args);
  // RetryWhileBusy repeats the lambda while the program answers busy, up to busyLimitMs.
  return Finish(link, RetryWhileBusy([&] { return connection.Get(object.ToObject(), name, args); },
                                     options_.busyLimitMs));
}

void SocketAutomation::Set(const Variant& object, const QString& name, const Variant& value,
                           const VariantList& args) {
  LinkConnection& connection = ConnectionOf(object);
  const int link = object.ToObject().link;
  CheckArguments(link, args, value);
  Finish(link, RetryWhileBusy(
                   [&] { return connection.Set(object.ToObject(), name, value, args); },
                   options_.busyLimitMs));
}

Variant SocketAutomation::Call(const Variant& object, const QString& name,
                               const VariantList& args) {
  LinkConnection& connection = ConnectionOf(object);
  const int link = object.ToObject().link;
  CheckArguments(link, args);
  return Finish(link, RetryWhileBusy([&] { return connection.Call(object.ToObject(), name, args); },
                                     options_.busyLimitMs));
}

// Gives 0 when batches are off, a called object is no object, objects of two links are called, a
// reference of another link is passed, or the connection is gone, closed or takes no batches.
int SocketAutomation::BatchLink(const std::vector<BatchCall>& calls) const {
  if (!options_.useBatches) return 0;
  // One pass: the connection of the objects called, and every reference
  // passed as an argument of that connection too. Arguments met before the
  // first object called (only in a malformed batch) are looked at after it.
  int link = 0;
  bool argumentsLeft = false;
  for (const BatchCall& call : calls) {
    if (call.objectOf < 0) {
      if (!call.object.IsObject()) return 0;
      const int of = call.object.ToObject().link;
      // The first called object fixes the link; a call with objectOf set works on an earlier
      // result and adds no link of its own.
      if (link == 0) link = of;
      if (of != link) return 0;
    }
    if (link == 0) {
      argumentsLeft = true;
      continue;
    }
    if (!RefsBelongTo(call.args, link) || (MayHoldObject(call.value) && !RefsBelongTo(call.value, link))) return 0;
  }
  auto found = links_.find(link);
  if (found == links_.end() || !found->second->IsOpen() || !found->second->Peer().batches) return 0;
  if (argumentsLeft)
    for (const BatchCall& call : calls)
      if (!RefsBelongTo(call.args, link) || !RefsBelongTo(call.value, link)) return 0;
  return link;
}

BatchResults SocketAutomation::Batch(const std::vector<BatchCall>& calls) {
  const int link = BatchLink(calls);
  // Mixed connections, a peer without batches: one call at a time, each with its own errors.
  if (link == 0) return Automation::Batch(calls);
  LinkConnection& connection = *links_.at(link);
  BatchResults results = connection.Batch(calls);
  const auto isBusy = [](const LinkResult& result) { return result.error == LinkError::Busy; };
  QDeadlineTimer deadline(options_.busyLimitMs);
  // Rounds repeat until no result is Busy or busyLimitMs has passed; results still Busy then are
  // returned as they are.
  while (std::any_of(results.begin(), results.end(), isBusy) && !deadline.hasExpired()) {
    // Again: the calls that met a busy program and those skipped for them.
    std::vector<BatchCall> again;
    std::vector<std::size_t> from;  // the original index of each call sent again
    // newIndex[i] is the place of call i in this round's again, -1 when it is not resent.
    std::vector<int> newIndex(calls.size(), -1);
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (results[i].error != LinkError::Busy && results[i].error != LinkError::Skipped) continue;
      BatchCall call = calls[i];
      bool runnable = true;
      // A dependency done before keeps its result; one sent again is named by its new place.
      for (int* earlier : {&call.objectOf, &call.after}) {
        if (*earlier < 0) continue;
        const auto k = static_cast<std::size_t>(*earlier);
        // Example: call 1 has objectOf 0; with call 0 Busy and call 1 Skipped both are resent and
        // objectOf becomes 0, its place in again; had call 0 succeeded, call 1 takes its value as
        // object and objectOf -1.
        if (newIndex[k] >= 0) {
          *earlier = newIndex[k];
        } else if (results[k].ok()) {
          if (earlier == &call.objectOf) call.object = results[k].value;
          *earlier = -1;
        } else {
          runnable = false;  // its dependency failed for good
        }
      }
      if (!runnable) continue;
      newIndex[i] = static_cast<int>(again.size());
      again.push_back(std::move(call));
      from.push_back(i);
    }
    // Sleeps kBusyRetryIntervalMs, less when the deadline is nearer, but at least 1 ms.
    QThread::msleep(static_cast<unsigned long>(
        std::min<qint64>(kBusyRetryIntervalMs, std::max<qint64>(1, deadline.remainingTime()))));
    BatchResults retried = connection.Batch(again);
    for (std::size_t j = 0; j < again.size(); ++j) results[from[j]] = std::move(retried[j]);
  }
  bool closed = false;
  for (LinkResult& result : results) {
    closed = closed || result.error == LinkError::Closed;
    // Stamped after all rounds, so every returned reference carries the link whichever round it
    // came from.
    if (result.ok() && MayHoldObject(result.value)) Stamp(result.value, link);
  }
  // Forgotten after stamping, so these results name a dropped link and ConnectionOf refuses them
  // later.
  if (closed) Forget(link);
  return results;
}

void SocketAutomation::Release(const Variant& object) {
  // The application reference is never released, as Connect hands the same one to every user of
  // the ProgID; a reference of a gone or closed connection is skipped.
  if (!object.IsObject() || object.ToObject().id == u"app") return;
  auto link = links_.find(object.ToObject().link);
  if (link != links_.end() && link->second->IsOpen()) link->second->Release(object.ToObject());
}

}  // namespace velmora::cadlink
