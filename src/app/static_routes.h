#pragma once
// The page and its static files.

#include <httplib.h>

namespace kel::app {

void registerStaticRoutes(httplib::Server& server);

}  // namespace kel::app
