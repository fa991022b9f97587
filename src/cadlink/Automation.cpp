#include "cadlink/Automation.h"

namespace velmora::cadlink {

Variant ValueOrThrow(const LinkResult& result) {
  if (!result.ok()) throw AutomationError(result.error, result.message);
  return result.value;
}

}  // namespace velmora::cadlink
