#pragma once
// What the route handlers share: the platform and the kept drive list.

#include <filesystem>

#include "drives/disk_list.h"
#include "platform/platform.h"

namespace kel::app {

struct AppContext {
  platform::Platform& platform;
  drives::DiskList disks;
  bool demo = false;
  std::filesystem::path instanceFile;  // removed at shutdown
};

// Deletes the instance file and ends the process with status 0 at once;
// running jobs are not waited for.
[[noreturn]] void shutdown(AppContext& context);

}  // namespace kel::app
