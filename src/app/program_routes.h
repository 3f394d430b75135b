#pragma once
// /api/ping and /api/quit: what another copy of the program asks.

#include <httplib.h>

#include "app/app_context.h"

namespace kel::app {

void registerProgramRoutes(httplib::Server& server, AppContext& context);

}  // namespace kel::app
