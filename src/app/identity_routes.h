#pragma once
// /api/verify: the hardware identity check on request, so the page can show
// it before the user confirms. /api/lock: unlocking a protected drive for the
// read-only tests of this session, and locking it again.

#include <httplib.h>

#include "app/app_context.h"

namespace kel::app {

void registerIdentityRoutes(httplib::Server& server, AppContext& context);

}  // namespace kel::app
