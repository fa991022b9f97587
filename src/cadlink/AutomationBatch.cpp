/*
 * Builds batch calls and runs them in order, settling each call's dependencies on earlier results
 * first. DependencyOutcome either settles a call with an error or picks the object it acts on.
 * RunCallsInTurn stores that error or the callback's result, so results hold exactly one entry per
 * call at the same index.
 */
#include "cadlink/AutomationBatch.h"

namespace velmora::cadlink {

BatchCall BatchCall::Get(Variant object, QString name, VariantList args) {
  // The two -1 values mean the call depends on no earlier call; GetOn and CallOn instead act on
  // the object an earlier call returned.
  return {Op::Get, std::move(object), -1, -1, std::move(name), std::move(args), {}};
}

BatchCall BatchCall::Call(Variant object, QString name, VariantList args) {
  return {Op::Call, std::move(object), -1, -1, std::move(name), std::move(args), {}};
}

BatchCall BatchCall::Set(Variant object, QString name, Variant value, VariantList args) {
  return {Op::Set, std::move(object), -1, -1, std::move(name), std::move(args), std::move(value)};
}

BatchCall BatchCall::Release(Variant object) {
  return {Op::Release, std::move(object), -1, -1, {}, {}, {}};
}

BatchCall BatchCall::GetOn(int earlier, QString name, VariantList args) {
  return {Op::Get, {}, earlier, -1, std::move(name), std::move(args), {}};
}

BatchCall BatchCall::CallOn(int earlier, QString name, VariantList args) {
  return {Op::Call, {}, earlier, -1, std::move(name), std::move(args), {}};
}

std::optional<LinkResult> DependencyOutcome(const std::vector<BatchCall>& calls,
                                            const BatchResults& results, std::size_t index,
                                            Variant& object) {
  const BatchCall& call = calls[index];
  // A reference is valid only to a call that has already run; e.g. call 2 may name call 0 or 1,
  // but not 2 or 3.
  const auto earlier = [&](int k) { return k >= 0 && static_cast<std::size_t>(k) < index && static_cast<std::size_t>(k) < results.size(); };
  if ((call.after >= 0 && !earlier(call.after)) || (call.objectOf >= 0 && !earlier(call.objectOf)))
    return LinkResult::Error(LinkError::BadArgs, QStringLiteral("a call may only depend on an earlier one"));
  // A failed prerequisite skips this call without running it.
  if (call.after >= 0 && !results[static_cast<std::size_t>(call.after)].ok())
    return LinkResult::Error(LinkError::Skipped, QStringLiteral("call %1 failed").arg(call.after));
  if (call.objectOf < 0) {
    object = call.object;
    return std::nullopt;
  }
  const LinkResult& source = results[static_cast<std::size_t>(call.objectOf)];
  if (!source.ok())
    return LinkResult::Error(LinkError::Skipped, QStringLiteral("call %1 failed").arg(call.objectOf));
  // A source call that succeeded but returned no object gives BadRef.
  if (!source.value.IsObject())
    return LinkResult::Error(LinkError::BadRef, QStringLiteral("call %1 gave no object").arg(call.objectOf));
  object = source.value;
  return std::nullopt;
}

BatchResults RunCallsInTurn(const std::vector<BatchCall>& calls,
                            const std::function<LinkResult(const BatchCall&, const Variant&)>& one) {
  BatchResults results;
  results.reserve(calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    Variant object;
    // A dependency error is stored in place of running the call.
    if (auto outcome = DependencyOutcome(calls, results, i, object)) {
      results.push_back(*outcome);
      continue;
    }
    results.push_back(one(calls[i], object));
  }
  return results;
}

}  // namespace velmora::cadlink
