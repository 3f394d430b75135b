#include "app/settings_routes.h"

#include <fstream>
#include <sstream>

#include "app/any_method.h"
#include "app/data_folder.h"
#include "app/json_file.h"
#include "app/json_response.h"

namespace kel::app {

void registerSettingsRoutes(httplib::Server& server, AppContext& context) {
  onAnyMethod(server, "/api/settings", [&context](const httplib::Request& request,
                                                  httplib::Response& response) {
    std::lock_guard lock(context.settingsMutex);
    const auto path = settingsPath(context.platform.host);
    if (request.method == "POST") {
      // Any object the page sends is stored as it is, keys sorted, replacing the
      // whole file through a temporary file so a crash never leaves half of it.
      const auto settings = nlohmann::json::parse(request.body, nullptr, false);
      if (settings.is_discarded() || !settings.is_object()) {
        response.status = 400;
        return;
      }
      if (auto written = writeJsonFile(path, settings); !written) {
        writeError(response, 500, written.error().message);
        return;
      }
      writeJSON(response, 200, {{"ok", true}});
      return;
    }
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    if (file) content << file.rdbuf();
    response.set_content(file ? content.str() : std::string("{}"), "application/json");
  });
}

}  // namespace kel::app
