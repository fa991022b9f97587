#pragma once
// The link-side client of the program's point service (the local socket
// "velmora-points-<user>", or the name in VELMORA_POINT_SERVICE): one 24-byte
// request and its 21-byte reply at a time over one connection, as the VBA
// macros of the CAD link call it for every point.
#include <optional>
#include <string>

namespace cadsim {

struct ServicePoint {
  double x = 0, y = 0;  // X' (northing), Y' (easting)
  bool ok = false;      // false: the transformation could not take the point
};

class PointServiceClient {
 public:
  PointServiceClient() = default;
  ~PointServiceClient();
  PointServiceClient(const PointServiceClient&) = delete;
  PointServiceClient& operator=(const PointServiceClient&) = delete;

  // Connects to the service; the error text, empty when connected.
  std::string Connect();
  // One point (X northing, Y easting); nullopt when the service stopped
  // answering (the connection is then closed).
  std::optional<ServicePoint> Transform(double X, double Y);

  // Where the service listens: an absolute name as it is, else in the
  // temporary folder as the program's local server puts it.
  static std::string SocketPath();

 private:
  int fd_ = -1;
};

}  // namespace cadsim
