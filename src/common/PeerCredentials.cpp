/*
 * Compares the user ID the kernel reports for a connected Unix socket's peer (SO_PEERCRED) with
 * this process's own user ID.
 */
#include "common/PeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace velmora {

bool PeerIsCurrentUser(int socketDescriptor) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
    return false;
  }
  return credentials.uid == ::getuid();
}

}  // namespace velmora
