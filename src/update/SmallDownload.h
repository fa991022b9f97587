#pragma once
// Downloading a small file over HTTP(S). The answer passes through a temporary
// file ("velmora-download.*" in the temporary folder) that is always removed;
// the caller gets its bytes.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace velmora {

struct DownloadLimits {
  std::chrono::milliseconds timeout{10'000};  // a dead server cannot hang the window
  std::size_t maxBytes = 16 * 1024;           // an update file is a few lines
};

// The body of a successful (2xx) answer to a GET of `address`; nothing on any
// failure: no connection, an error status, the time-out, or an answer larger
// than `limits.maxBytes`. Runs a local event loop while it waits (needs a
// QCoreApplication), so the window stays responsive.
std::optional<std::string> DownloadSmallFile(const std::string& address,
                                             const DownloadLimits& limits = {});

}  // namespace velmora
