/*
 * Packs point requests and replies into the service's fixed little-endian byte layouts, unpacks
 * them again and builds the per-user service name. Integers go through Put and Get one byte at a
 * time, lowest first, so the layout does not depend on the host's byte order. Doubles travel as
 * their 64-bit bit pattern. The offsets used here must match the layout given in the header.
 */
#include "common/PointServiceProtocol.h"

#include <pwd.h>
#include <unistd.h>

#include <bit>
#include <cstring>

namespace velmora {

namespace {

constexpr int kByteBits = 8;

// Writes sizeof(T) bytes, lowest first: the uint32 0x01020304 becomes 04 03 02 01.
template <class T>
void Put(unsigned char* at, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    at[i] = static_cast<unsigned char>(value >> (kByteBits * i));
}

template <class T>
T Get(const unsigned char* at) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(at[i]) << (kByteBits * i);
  return value;
}

// bit_cast keeps every bit, so a double comes back from GetDouble exactly as it was put.
void PutDouble(unsigned char* at, double value) { Put(at, std::bit_cast<std::uint64_t>(value)); }
double GetDouble(const unsigned char* at) { return std::bit_cast<double>(Get<std::uint64_t>(at)); }

}  // namespace

std::array<unsigned char, kPointRequestSize> EncodePointRequest(const PointRequest& request) {
  std::array<unsigned char, kPointRequestSize> bytes{};
  Put(&bytes[0], request.identifier);
  PutDouble(&bytes[4], request.x);
  PutDouble(&bytes[12], request.y);
  Put(&bytes[20], request.requester);
  return bytes;
}

// Reads 24 bytes without any length check, so the caller must hold a full request.
PointRequest DecodePointRequest(const unsigned char* bytes) {
  return PointRequest{Get<std::uint32_t>(bytes), GetDouble(bytes + 4), GetDouble(bytes + 12),
                      Get<std::uint32_t>(bytes + 20)};
}

std::array<unsigned char, kPointReplySize> EncodePointReply(const PointReply& reply) {
  std::array<unsigned char, kPointReplySize> bytes{};
  PutDouble(&bytes[0], reply.x);
  PutDouble(&bytes[8], reply.y);
  Put(&bytes[16], reply.requester);
  // Flags are set only when ok: ok with degrees gives 3, ok without degrees gives 1, and a failed
  // reply gives 0 whatever inDegrees holds.
  bytes[20] = reply.ok ? static_cast<unsigned char>(kReplyTransformed |
                                                    (reply.inDegrees ? kReplyInDegrees : 0))
                       : 0;
  return bytes;
}

PointReply DecodePointReply(const unsigned char* bytes) {
  return PointReply{GetDouble(bytes), GetDouble(bytes + 8), Get<std::uint32_t>(bytes + 16),
                    (bytes[20] & kReplyTransformed) != 0, (bytes[20] & kReplyInDegrees) != 0};
}

std::string PointServiceName() {
  const uid_t uid = ::getuid();
  std::string user;
  if (const passwd* entry = ::getpwuid(uid); entry && entry->pw_name) user = entry->pw_name;
  // With no password entry or name, the numeric ID is used, so uid 1000 gives the prefix followed
  // by 1000.
  if (user.empty()) user = std::to_string(uid);
  return kPointServicePrefix + user;
}

}  // namespace velmora
