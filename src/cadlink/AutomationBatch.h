#pragma once
// Several automation calls sent together and answered together: each call gets
// its own result, in order. A call may name an earlier call of the same batch
// whose result is the object it is made on (`objectOf`), or that must have
// succeeded before it runs (`after`); when that earlier call failed, this one
// is not run and reports LinkError::Skipped. Otherwise a failing call hides
// nothing: the calls after it run and report their own results.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "cadlink/LinkResult.h"

namespace velmora::cadlink {

struct BatchCall {
  enum class Op { Get, Set, Call, Release };
  Op op = Op::Call;
  Variant object;     // the object called, unless `objectOf` is set
  int objectOf = -1;  // an earlier call whose result is the object
  int after = -1;     // an earlier call that must have succeeded first
  QString name;
  VariantList args;
  Variant value;  // of a Set

  static BatchCall Get(Variant object, QString name, VariantList args = {});
  static BatchCall Call(Variant object, QString name, VariantList args = {});
  static BatchCall Set(Variant object, QString name, Variant value, VariantList args = {});
  static BatchCall Release(Variant object);
  // The same calls made on the result of call `earlier`.
  static BatchCall GetOn(int earlier, QString name, VariantList args = {});
  static BatchCall CallOn(int earlier, QString name, VariantList args = {});
  // Runs only once call `earlier` has succeeded.
  BatchCall& After(int earlier) {
    after = earlier;
    return *this;
  }
};

using BatchResults = std::vector<LinkResult>;

// The earlier call a call depends on whose result is not usable, if any: the
// result to report for it then (Skipped, or BadRef when the object call gave
// no object); nothing when the call may run. `object` is set to the object to
// call. Calls that name a later or missing call are refused (BadArgs).
std::optional<LinkResult> DependencyOutcome(const std::vector<BatchCall>& calls,
                                            const BatchResults& results, std::size_t index,
                                            Variant& object);

// Runs the calls one after the other through `one`, which makes one call on a
// resolved object and gives its result. What every route does that cannot
// send a batch at once.
BatchResults RunCallsInTurn(const std::vector<BatchCall>& calls,
                            const std::function<LinkResult(const BatchCall&, const Variant&)>& one);

}  // namespace velmora::cadlink
