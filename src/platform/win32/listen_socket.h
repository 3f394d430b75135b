#pragma once

#include <httplib.h>

namespace kel::platform::win32 {

// The listening socket takes its port for itself: with SO_EXCLUSIVEADDRUSE a
// second program cannot bind the same port, so the start notices a port in use
// and falls back to a free one (SO_REUSEADDR would let both bind).
void exclusiveListenSocket(socket_t socket);

}  // namespace kel::platform::win32
