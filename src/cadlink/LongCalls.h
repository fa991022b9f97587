#pragma once
// Calls that legitimately run long: a macro that transforms a whole drawing
// inside the CAD program answers only when it is done, which on a large
// drawing takes longer than the link's reply time. While such a call waits,
// each time the reply time passes without an answer the caller's sign of work
// is asked whether the CAD program is still working (the point service counted
// points served meanwhile, a file the macro writes grew, the macro's run limit
// has not passed); without a sign the call times out as any other. A program
// that is gone closes its connection, which ends the call at once.
#include <QtGlobal>
#include <functional>
#include <string>

#include "cadlink/LinkSettings.h"

namespace velmora::cadlink {

class Automation;

// True while the CAD program shows it is still working on the call.
using WorkSign = std::function<bool()>;

// A link whose calls can wait that way (the sockets' automation).
class LongCallLink {
 public:
  virtual ~LongCallLink() = default;
  // Empty: calls wait the reply time only.
  virtual void SetWorkSign(WorkSign sign) = 0;
};

// The calls made through `automation` while this lives wait as long as `sign`
// holds. In process, where calls are not timed, it does nothing.
class LongCall {
 public:
  LongCall(Automation& automation, WorkSign sign);
  ~LongCall();
  LongCall(const LongCall&) = delete;
  LongCall& operator=(const LongCall&) = delete;

 private:
  LongCallLink* link_;
};

// How long a macro that transforms a whole drawing may run when nothing else
// shows that it is working (the MicroStation BASIC macros): the value
// "dcMacroRunSeconds" of the link's main key, else kDefaultMacroRunSeconds.
inline constexpr char kMacroRunSecondsValue[] = "dcMacroRunSeconds";
// Ten minutes: a MicroStation BASIC macro over a million elements.
inline constexpr int kDefaultMacroRunSeconds = 600;
int MacroRunSeconds(const std::string& subKey = kDefaultSubKey);

// A sign that holds for `seconds` from now.
WorkSign WorkingFor(int seconds);
// A sign that holds while `count` changes between two asks (points served, a file's size).
WorkSign WhileChanging(std::function<qint64()> count);

}  // namespace velmora::cadlink
