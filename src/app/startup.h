#pragma once
// Start and end of the program: single instance, elevation, the local web
// server and the browser.

#include <functional>
#include <string>

#include <httplib.h>

#include "platform/platform.h"

namespace kel::app {

struct StartOptions {
  // The preferred port; when it cannot be opened any free port is used.
  int port = 47800;
  // True when the drives are simulated; /api/disks then says "demo".
  bool demo = false;
  // Extra routes of the build (the lab's control routes), registered with the
  // program's own.
  std::function<void(httplib::Server&)> extraRoutes;
  // Options for the listening socket. It must refuse a port another program
  // already listens on, which the library's defaults do not guarantee.
  httplib::SocketOptions listenSocketOptions;
  // Told the page's address (with the per-start token) once the server listens.
  std::function<void(const std::string& pageAddress)> onServing;
};

// Runs the whole start sequence and serves until shutdown. Returns the process
// status for the cases that end the start early (hand-over, elevation).
int runProgram(platform::Platform& platform, const StartOptions& options);

}  // namespace kel::app
