#include "app/routes.h"

#include "app/disk_routes.h"
#include "app/identity_routes.h"
#include "app/program_routes.h"
#include "app/settings_routes.h"
#include "app/state_routes.h"
#include "app/static_routes.h"
#include "app/test_routes.h"

namespace kel::app {

void registerRoutes(httplib::Server& server, AppContext& context) {
  registerProgramRoutes(server, context);  // /api/ping, /api/quit
  registerDiskRoutes(server, context);     // /api/disks, /api/presence
  registerIdentityRoutes(server, context); // /api/verify, /api/lock
  registerStateRoutes(server, context);    // /api/status, /api/clear, /api/cancel
  registerSettingsRoutes(server, context); // /api/settings
  registerTestRoutes(server, context);     // /api/test
  // Last: "/" also answers every path no other route claims.
  registerStaticRoutes(server);
}

}  // namespace kel::app
