#pragma once
// The lab: a simulated Windows machine of virtual drives on sparse image files.
// It implements every service of the platform seam, answering the same request
// buffers that real drives, bridges and drivers answer, with fault injection
// and a journal of every call it decoded.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/platform.h"

namespace httplib {
class Server;
}

namespace kel::lab {

class Machine {
 public:
  virtual ~Machine() = default;

  // The seam over this machine. Valid as long as the machine lives.
  virtual platform::Platform platform() = 0;

  // Adds a drive described as one element of a scenario's "drives" list. Its
  // number must be free. The drive appears in the drive list and the presence
  // signature from now on.
  virtual Result<void> plug(const nlohmann::json& drive) = 0;
  // Removes the drive with this number; open handles to it fail from now on
  // with ERROR_DEVICE_NOT_CONNECTED.
  virtual Result<void> unplug(int number) = 0;
  // Adds a fault rule (the scenario's "faults" form) while the machine runs.
  virtual Result<void> addFault(const nlohmann::json& rule) = 0;
  // Ends every hang now, so abandoned workers can finish.
  virtual void releaseAll() = 0;

  // Every call the lab decoded, one line each, oldest first.
  virtual std::vector<std::string> journal() const = 0;
  // The bytes of every document printed to this printer, oldest first.
  virtual std::vector<std::string> printed(std::string_view printer) const = 0;
};

struct MachineOptions {
  // Where the drives' sparse images live; made when missing.
  std::filesystem::path imageFolder;
  // When set, the machine uses this clock instead of the scenario's.
  platform::Clock* clock = nullptr;
  // Processes started with `wait` = false that are not stand-ins (the browser)
  // really run only when this is true.
  bool allowDesktopPrograms = false;
};

// A machine described by a scenario (see docs/lab-scenarios.md).
Result<std::unique_ptr<Machine>> makeMachine(const nlohmann::json& scenario,
                                             const MachineOptions& options);
Result<std::unique_ptr<Machine>> loadMachine(const std::filesystem::path& scenarioFile,
                                             const MachineOptions& options);
// The built-in demo machine a new user sees.
const nlohmann::json& demoScenario();

// Lab-only control routes under /lab/ (plug, unplug, faults, release, journal).
// Only the Linux lab build registers them; the Windows build has no lab.
void registerLabRoutes(httplib::Server& server, Machine& machine);

}  // namespace kel::lab
