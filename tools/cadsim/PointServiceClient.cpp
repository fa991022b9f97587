/*
 * Talks to the point service over a Unix stream socket. SocketPath resolves where the service
 * listens, Connect opens the connection into fd_, and Transform sends one encoded request and
 * waits for one fixed-size reply per point. Connect must come before Transform. Any failed
 * exchange closes fd_, so later calls return nullopt until Connect succeeds again.
 */
#include "PointServiceClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/PointServiceProtocol.h"

namespace cadsim {
namespace {

constexpr const char* kServiceVariable = "VELMORA_POINT_SERVICE";
// A reply slower than this means the program is gone.
constexpr int kReplyMs = 10000;

// send may take only part of the buffer, so the loop runs until everything is sent. MSG_NOSIGNAL
// turns a closed peer into an error instead of a SIGPIPE.
bool SendAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool ReceiveAll(int fd, unsigned char* data, std::size_t size) {
  while (size > 0) {
    pollfd p{fd, POLLIN, 0};
    // Each wait for more data is capped at kReplyMs, so a service that stays silent for ten
    // seconds ends the read with a failure.
    const int ready = ::poll(&p, 1, kReplyMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = ::recv(fd, data, size, 0);
    if (got < 0 && errno == EINTR) continue;
    // A return of 0 means the peer closed before the reply was complete.
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

PointServiceClient::~PointServiceClient() {
  if (fd_ >= 0) ::close(fd_);
}

std::string PointServiceClient::SocketPath() {
  const char* named = std::getenv(kServiceVariable);
  // An empty variable counts as unset.
  const std::string name = named && *named ? named : velmora::PointServiceName();
  if (name.front() == '/') return name;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/" + name;
}

std::string PointServiceClient::Connect() {
  const std::string path = SocketPath();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path plus its terminating NUL must fit in sun_path, hence the >= test.
  if (path.size() >= sizeof address.sun_path) return path + ": the name is too long";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return std::strerror(errno);
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const std::string error = path + ": " + std::strerror(errno);
    ::close(fd_);
    // fd_ returns to -1 so that Transform and the destructor treat the client as unconnected.
    fd_ = -1;
    return error;
  }
  return {};
}

std::optional<ServicePoint> PointServiceClient::Transform(double X, double Y) {
  if (fd_ < 0) return std::nullopt;
  const auto request = velmora::EncodePointRequest(
      {velmora::kPointRequestIdentifier, X, Y, static_cast<std::uint32_t>(::getpid())});
  unsigned char answer[velmora::kPointReplySize];
  if (!SendAll(fd_, request.data(), request.size()) || !ReceiveAll(fd_, answer, sizeof answer)) {
    ::close(fd_);
    fd_ = -1;
    return std::nullopt;
  }
  const velmora::PointReply reply = velmora::DecodePointReply(answer);
  return ServicePoint{reply.x, reply.y, reply.ok};
}

}  // namespace cadsim
