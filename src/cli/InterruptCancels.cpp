/*
 * Routes SIGINT and SIGTERM to Cancel on a token for the lifetime of an InterruptCancels, through
 * an atomic pointer the handler reads.
 */
#include "cli/InterruptCancels.h"

#include <atomic>

namespace velmora {
namespace {

std::atomic<CancellationToken*> gInterruptToken{nullptr};
static_assert(std::atomic<CancellationToken*>::is_always_lock_free, "read in a signal handler");

extern "C" void CancelOnSignal(int) {
  if (CancellationToken* token = gInterruptToken.load()) token->Cancel();
}

}  // namespace

InterruptCancels::InterruptCancels(CancellationToken& token) {
  gInterruptToken.store(&token);
  struct sigaction action {};
  action.sa_handler = CancelOnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the second signal takes its default course
  ::sigaction(SIGINT, &action, &oldInterrupt_);
  ::sigaction(SIGTERM, &action, &oldTerminate_);
}

InterruptCancels::~InterruptCancels() {
  ::sigaction(SIGINT, &oldInterrupt_, nullptr);
  ::sigaction(SIGTERM, &oldTerminate_, nullptr);
  // Cleared only after the previous handlers are back, so the handler no longer reaches this
  // token.
  gInterruptToken.store(nullptr);
}

}  // namespace velmora
