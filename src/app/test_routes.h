#pragma once
// /api/test: starts the read test of a drive.

#include <httplib.h>

#include "app/app_context.h"

namespace kel::app {

// The refusal of a protected drive the user has not unlocked; the surface
// read, also read-only, refuses with the same words.
inline constexpr const char* kLockedForReadText =
    "This is the boot drive. It is locked to protect it – unlock it first if you really mean to "
    "test it.";

void registerTestRoutes(httplib::Server& server, AppContext& context);

}  // namespace kel::app
