#pragma once
// Start and end of the program: single instance, elevation, the local web
// server and the browser.

#include <functional>
#include <string>

#include "platform/platform.h"

namespace httplib {
class Server;
}

namespace kel::app {

struct StartOptions {
  // The preferred port; when it cannot be opened any free port is used.
  int port = 47800;
  bool openBrowser = true;
  // True when the drives are simulated; /api/disks then says "demo".
  bool demo = false;
  // Extra routes of the build (the lab's control routes), registered with the
  // program's own.
  std::function<void(httplib::Server&)> extraRoutes;
};

// Runs the whole start sequence and serves until shutdown. Returns the process
// status for the cases that end the start early (hand-over, elevation).
int runProgram(platform::Platform& platform, const StartOptions& options);

}  // namespace kel::app
