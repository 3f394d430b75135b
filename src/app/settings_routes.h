#pragma once
// /api/settings: the page's settings object, stored whole.

#include <httplib.h>

#include "app/app_context.h"

namespace kel::app {

void registerSettingsRoutes(httplib::Server& server, AppContext& context);

}  // namespace kel::app
