/*
 * Registers two routes that answer any method. /api/disks lists the drives, cleans their identity
 * texts and marks which ones are protected. It then stores the list in the shared context and
 * answers with the list plus program facts. /api/presence answers with a signature of the attached
 * devices alone.
 */
#include "app/disk_routes.h"

#include "app/any_method.h"
#include "app/data_folder.h"
#include "app/paths.h"
#include "app/json_response.h"
#include "app/version.h"
#include "drives/identify.h"
#include "drives/list_disks.h"
#include "drives/presence.h"

namespace kel::app {

void registerDiskRoutes(httplib::Server& server, AppContext& context) {
  onAnyMethod(server, "/api/disks", [&context](const httplib::Request&, httplib::Response& response) {
    // When listing fails, the route answers 500 and the stored list stays as it was.
    auto disks = drives::listDisks(context.platform);
    if (!disks) {
      writeError(response, 500, disks.error().message);
      return;
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (auto& disk : *disks) {
      // Drives and bridges report control characters and broken text.
      for (std::string* text : {&disk.serial, &disk.model, &disk.firmware, &disk.winSerial,
                                &disk.winModel, &disk.devSerial, &disk.devProduct, &disk.devVendor}) {
        *text = drives::cleanID(*text);
      }
      // After the cleaning: the unlock set knows drives by their clean serial.
      context.unlocks.markProtection(std::span(&disk, 1));
      list.push_back(drives::toJson(disk));
    }
    // The stored list is what later drive requests are checked against, so numbers and
    // fingerprints sent by the page are compared with this listing.
    context.disks.store(std::move(*disks));
    writeJSON(response, 200,
              {{"disks", std::move(list)},
               {"demo", context.demo},
               {"version", kVersion},
               {"build", kBuildStamp},
               {"dataDir", pathText(dataDir(context.platform.host))}});
  });

  onAnyMethod(server, "/api/presence", [&context](const httplib::Request&, httplib::Response& response) {
    writeJSON(response, 200, {{"sig", drives::presence(context.platform.devices)}});
  });
}

}  // namespace kel::app
