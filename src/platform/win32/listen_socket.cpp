/*
 * Turns on SO_EXCLUSIVEADDRUSE for the given socket, passing TRUE as a BOOL option value.
 */
#include "platform/win32/listen_socket.h"

#include <winsock2.h>

namespace kel::platform::win32 {

void exclusiveListenSocket(socket_t socket) {
  BOOL yes = TRUE;
  ::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
}

}  // namespace kel::platform::win32
