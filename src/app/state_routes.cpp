#include "app/state_routes.h"

#include "app/any_method.h"
#include "app/json_response.h"

namespace kel::app {

void registerStateRoutes(httplib::Server& server, AppContext& context) {
  onAnyMethod(server, "/api/status", [&context](const httplib::Request&, httplib::Response& response) {
    // Copied under the State lock, written to the network after it is released.
    writeJSON(response, 200, context.state.statusJson());
  });

  // Old results go; results of drives with a running job stay, so the job still
  // finds its place when it ends.
  onAnyMethod(server, "/api/clear", [&context](const httplib::Request&, httplib::Response& response) {
    context.state.clearResults();
    writeJSON(response, 200, {{"ok", true}});
  });

  // Without a drive, every running job is asked to stop; a body that cannot be
  // read counts as one without a drive.
  onAnyMethod(server, "/api/cancel", [&context](const httplib::Request& request, httplib::Response& response) {
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    std::optional<int> disk;
    if (body.is_object() && body.contains("disk") && body["disk"].is_number_integer()) {
      disk = body["disk"].get<int>();
    }
    context.state.cancelJobs(disk);
    writeJSON(response, 200, {{"ok", true}});
  });
}

}  // namespace kel::app
