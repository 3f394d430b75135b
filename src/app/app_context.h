#pragma once
// What the route handlers share: the platform, the kept drive list, the jobs
// and their results.

#include <filesystem>
#include <mutex>
#include <string>

#include "app/request_guard.h"
#include "jobs/state.h"
#include "jobs/unlock_set.h"

#include "drives/disk_list.h"
#include "platform/platform.h"

namespace kel::app {

struct AppContext {
  platform::Platform& platform;
  drives::DiskList disks;
  bool demo = false;
  std::filesystem::path instanceFile;  // removed at shutdown
  std::filesystem::path tokenFile;     // removed at shutdown
  GuardSettings guard;                 // the port served and the per-start token
  jobs::State state;                   // running jobs and their results
  jobs::UnlockSet unlocks;             // protected drives unlocked for this session
  std::mutex settingsMutex;            // serialises reads and writes of the settings file
};

// Deletes the instance and token files and ends the process with status 0 at once;
// running jobs are not waited for.
[[noreturn]] void shutdown(AppContext& context);

}  // namespace kel::app
