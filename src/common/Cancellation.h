#pragma once
// A request to stop long work, set from another thread (a Cancel button, Ctrl+C)
// and read by the work between two steps. Setting it is safe from a signal
// handler: it is one lock-free atomic store.
#include <atomic>

namespace velmora {

class CancellationToken {
 public:
  void Cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
  bool IsCancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }
  void Reset() noexcept { cancelled_.store(false, std::memory_order_relaxed); }

 private:
  std::atomic<bool> cancelled_{false};
  static_assert(std::atomic<bool>::is_always_lock_free, "Cancel must be safe in a signal handler");
};

}  // namespace velmora
