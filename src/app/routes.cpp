#include "app/routes.h"

#include "app/disk_routes.h"
#include "app/program_routes.h"
#include "app/static_routes.h"

namespace kel::app {

void registerRoutes(httplib::Server& server, AppContext& context) {
  registerProgramRoutes(server, context);  // /api/ping, /api/quit
  registerDiskRoutes(server, context);     // /api/disks, /api/presence
  // Last: "/" also answers every path no other route claims.
  registerStaticRoutes(server);
}

}  // namespace kel::app
