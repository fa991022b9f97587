#pragma once
// The outcome of one request over the CAD link: a value, or an error code with
// the other side's message. The codes of the wire plus the client's own
// failures (no connection, closed, timed out).
#include <QString>

#include "cadlink/Variant.h"

namespace velmora::cadlink {

enum class LinkError {
  None,
  Busy,          // "busy": the program cannot take calls now
  NoMember,      // "no-member"
  BadArgs,       // "bad-args"
  BadRef,        // "bad-ref"
  Failed,        // "failed": the method ran and failed
  Protocol,      // "protocol": the request (or the reply) was not understood
  Unreachable,   // no socket, a refused socket or folder, nothing answering
  Closed,        // the connection closed before the reply
  TimedOut,      // no reply within the time-out
  Skipped,       // "skipped": a call of a batch not run, as the call it depends on failed
};

// Wire name of a code ("busy", "no-member", ...); the client's own failures
// have names too, for logs.
QString LinkErrorName(LinkError code);
// The code of a wire name; an unknown name is a protocol error.
LinkError LinkErrorFromName(const QString& name);

struct LinkResult {
  LinkError error = LinkError::None;
  Variant value;
  QString message;

  bool ok() const { return error == LinkError::None; }
  static LinkResult Value(Variant value = {}) { return {LinkError::None, std::move(value), {}}; }
  static LinkResult Error(LinkError code, QString message = {}) {
    return {code, {}, std::move(message)};
  }
};

}  // namespace velmora::cadlink
