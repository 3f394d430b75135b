#pragma once
// /api/disks and /api/presence.

#include <httplib.h>

#include "app/app_context.h"

namespace kel::app {

void registerDiskRoutes(httplib::Server& server, AppContext& context);

}  // namespace kel::app
