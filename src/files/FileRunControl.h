#pragma once
// What the caller of a file transformation can see and steer while it runs:
// progress (bytes read of the file's size, points so far) and a cancellation
// request. Both are optional; an empty control runs the file to its end.
#include <cstdint>
#include <functional>

#include "common/Cancellation.h"

namespace velmora {

struct FileRunProgress {
  std::uint64_t bytesDone = 0;
  std::uint64_t bytesTotal = 0;  // 0 when unknown (a pipe)
  std::uint64_t pointsSoFar = 0;
};

struct FileRunControl {
  // Called now and then from the thread doing the work (not for every line).
  std::function<void(const FileRunProgress&)> onProgress;
  // Looked at between lines; once set, the file is abandoned and the result
  // says cancelled (a file replaced in place is left exactly as it was).
  const CancellationToken* cancel = nullptr;

  bool Cancelled() const { return cancel != nullptr && cancel->IsCancelled(); }
};

}  // namespace velmora
