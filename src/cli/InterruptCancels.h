#pragma once
// Ctrl+C (SIGINT) and SIGTERM while files are transformed: the first one asks
// the run to stop, so the file being written is left exactly as it was and no
// companion stays behind; a second one ends the program at once.
#include <csignal>

#include "common/Cancellation.h"

namespace velmora {

class InterruptCancels {
 public:
  // From now until destruction the two signals cancel `token`.
  explicit InterruptCancels(CancellationToken& token);
  ~InterruptCancels();
  InterruptCancels(const InterruptCancels&) = delete;
  InterruptCancels& operator=(const InterruptCancels&) = delete;

 private:
  struct sigaction oldInterrupt_ {};
  struct sigaction oldTerminate_ {};
};

}  // namespace velmora
