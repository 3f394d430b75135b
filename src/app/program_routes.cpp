#include "app/program_routes.h"

#include <chrono>
#include <thread>

#include "app/any_method.h"
#include "app/json_response.h"
#include "app/version.h"

namespace kel::app {

void registerProgramRoutes(httplib::Server& server, AppContext& context) {
  onAnyMethod(server, "/api/ping", [](const httplib::Request&, httplib::Response& response) {
    // No job can run before the job registry exists, so this copy is never busy.
    writeJSON(response, 200,
              {{"app", kProductName}, {"version", kVersion}, {"build", kBuildStamp}, {"busy", false}});
  });

  onAnyMethod(server, "/api/quit", [&context](const httplib::Request&, httplib::Response& response) {
    writeJSON(response, 200, {{"ok", true}});
    // The delay lets the answer reach the client before the process ends.
    std::thread([&context] {
      context.platform.clock.sleepFor(std::chrono::milliseconds(300));
      shutdown(context);
    }).detach();
  });
}

}  // namespace kel::app
