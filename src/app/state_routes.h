#pragma once
// /api/status, /api/clear and /api/cancel: the jobs and results the page polls.

#include <httplib.h>

#include "app/app_context.h"

namespace kel::app {

void registerStateRoutes(httplib::Server& server, AppContext& context);

}  // namespace kel::app
