#pragma once
// The route table: every route of the program is registered here, in one place.

#include <httplib.h>

#include "app/app_context.h"

namespace kel::app {

void registerRoutes(httplib::Server& server, AppContext& context);

}  // namespace kel::app
