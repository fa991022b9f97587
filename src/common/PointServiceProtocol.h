#pragma once
// The point service of the desktop program: other programs of the same user
// send a point and get it back transformed with the window's current
// preparation. One request is 24 bytes, one reply 21 bytes, all numbers
// little-endian:
//   request: 0 identifier (uint32, 1 = a point), 4 X (double), 12 Y (double),
//            20 requester (uint32, echoed in the reply)
//   reply:   0 X' (double), 8 Y' (double), 16 requester (uint32),
//            20 result flags (bit 0: transformed; bit 1: X', Y' are latitude and
//               longitude in degrees); 0: the point could not be transformed
// A request with any other identifier gets no reply.
#include <array>
#include <cstdint>
#include <string>

namespace velmora {

inline constexpr std::size_t kPointRequestSize = 24;
inline constexpr std::size_t kPointReplySize = 21;
inline constexpr std::uint32_t kPointRequestIdentifier = 1;
inline constexpr unsigned char kReplyTransformed = 1;
inline constexpr unsigned char kReplyInDegrees = 2;
inline constexpr const char* kPointServicePrefix = "velmora-points-";

struct PointRequest {
  std::uint32_t identifier = kPointRequestIdentifier;
  double x = 0;
  double y = 0;
  std::uint32_t requester = 0;
};

struct PointReply {
  double x = 0;
  double y = 0;
  std::uint32_t requester = 0;
  bool ok = false;
  bool inDegrees = false;
};

std::array<unsigned char, kPointRequestSize> EncodePointRequest(const PointRequest& request);
PointRequest DecodePointRequest(const unsigned char* bytes);
std::array<unsigned char, kPointReplySize> EncodePointReply(const PointReply& reply);
PointReply DecodePointReply(const unsigned char* bytes);

// "velmora-points-<user>" for the user running this process.
std::string PointServiceName();

}  // namespace velmora
