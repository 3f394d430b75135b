/*
 * Keeps the program running only with administrator rights. It first tests elevation. When that
 * fails, it asks the desktop to start an elevated copy and ends itself if the start worked, or
 * shows how to run it elevated and ends with 1.
 */
#include "app/elevation.h"

#include "app/version.h"

namespace kel::app {

bool isAdmin(platform::Processes& processes) {
  auto finished = processes.run({.program = "net", .args = {"session"}});
  // A net that cannot be started counts the same as not elevated.
  return finished && finished->exitCode == 0;
}

void ensureAdmin(platform::Platform& platform) {
  if (isAdmin(platform.processes)) return;
  // ShellExecuteW reports success with any value above 32.
  constexpr std::intptr_t kShellExecuteSucceeded = 32;
  const auto executable = platform.host.executablePath();
  if (executable && platform.desktop.runElevated(*executable) > kShellExecuteSucceeded) {
    platform::exitProcess(platform.host, 0);
  }
  platform.desktop.showError(
      kProductName,
      "Kelvarnite needs administrator permission to read drives directly.\n\nPlease right-click "
      "Kelvarnite.exe and choose 'Run as administrator'.");
  platform::exitProcess(platform.host, 1);
}

}  // namespace kel::app
