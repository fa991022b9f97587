/*
 * Turns failed link results into exceptions. Also gives the default Batch, which runs each call in
 * order through the single-call methods and turns their exceptions back into error results.
 */
#include "cadlink/Automation.h"

namespace velmora::cadlink {

Variant ValueOrThrow(const LinkResult& result) {
  if (!result.ok()) throw AutomationError(result.error, result.message);
  return result.value;
}

BatchResults Automation::Batch(const std::vector<BatchCall>& calls) {
  return RunCallsInTurn(calls, [this](const BatchCall& call, const Variant& object) {
    try {
      switch (call.op) {
        case BatchCall::Op::Get: return LinkResult::Value(Get(object, call.name, call.args));
        case BatchCall::Op::Set: Set(object, call.name, call.value, call.args); return LinkResult::Value();
        case BatchCall::Op::Call: return LinkResult::Value(Call(object, call.name, call.args));
        case BatchCall::Op::Release: Release(object); return LinkResult::Value();
      }
    } catch (const AutomationError& e) {
      return LinkResult::Error(e.code(), QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
      return LinkResult::Error(LinkError::Failed, QString::fromStdString(e.what()));
    }
    // An Op value outside the switch gives a Protocol error.
    return LinkResult::Error(LinkError::Protocol, QStringLiteral("an unknown call"));
  });
}

}  // namespace velmora::cadlink
