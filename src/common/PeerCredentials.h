#pragma once
// Who is at the other end of a local (Unix-domain) socket.

namespace velmora {

// True when the process connected through this socket runs as the same user
// as this program; false when it does not or when that cannot be told.
bool PeerIsCurrentUser(int socketDescriptor);

}  // namespace velmora
