#pragma once
// A CAD program that answers "busy" (a modal dialog, a running command) is
// asked again every 99 ms, as the OLE message filter's RetryRejectedCall does,
// but only for a limited time so that the window never hangs.
#include <functional>

#include "cadlink/LinkResult.h"

namespace velmora::cadlink {

inline constexpr int kBusyRetryIntervalMs = 99;
inline constexpr int kBusyRetryLimitMs = 30000;

// Runs `attempt` until it gives something other than busy or the limit passes.
LinkResult RetryWhileBusy(const std::function<LinkResult()>& attempt,
                          int limitMs = kBusyRetryLimitMs);

}  // namespace velmora::cadlink
