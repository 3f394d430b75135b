#include "app/routes.h"

#include "app/disk_routes.h"
#include "app/program_routes.h"
#include "app/settings_routes.h"
#include "app/state_routes.h"
#include "app/static_routes.h"

namespace kel::app {

void registerRoutes(httplib::Server& server, AppContext& context) {
  registerProgramRoutes(server, context);  // /api/ping, /api/quit
  registerDiskRoutes(server, context);     // /api/disks, /api/presence
  registerStateRoutes(server, context);    // /api/status, /api/clear, /api/cancel
  registerSettingsRoutes(server, context); // /api/settings
  // Last: "/" also answers every path no other route claims.
  registerStaticRoutes(server);
}

}  // namespace kel::app
