// Kelvarnite on Linux: the program on a simulated machine of virtual drives.

#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "app/startup.h"
#include "lab/machine.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: kelvarnite [--lab FILE] [--no-browser] [--port N]\n"
    "\n"
    "Runs Kelvarnite on a simulated machine (the lab) and serves its page on\n"
    "127.0.0.1. Without --lab it starts on the built-in demo machine.\n"
    "\n"
    "  --lab FILE     start on the machine described by the scenario FILE\n"
    "                 (see docs/lab-scenarios.md)\n"
    "  --no-browser   do not open a browser (the start is still recorded)\n"
    "  --port N       listen on port N instead of 47800 (any free port when taken)\n"
    "  --help         show this text\n";

// The lab's disk images go in $XDG_DATA_HOME/kelvarnite/lab-images when that variable is set and
// not empty, else in $HOME/.local/share/kelvarnite/lab-images, with the current folder used in
// place of an unset or empty HOME.
std::filesystem::path imageFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    return std::filesystem::path(data) / "kelvarnite" / "lab-images";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "kelvarnite" /
         "lab-images";
}

// A second listener on the same port must fail, so the start notices a port in
// use and falls back to a free one.
void exclusiveListenSocket(int socket) {
  int yes = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenarioFile;
  bool browser = true;
  kel::app::StartOptions options;
  // Options are read in order, so a later --port or --lab overrides an earlier one; --lab or
  // --port as the last argument has no value and falls through to the unknown-option branch, which
  // ends with status 2.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--no-browser") {
      browser = false;
    } else if (arg == "--lab" && i + 1 < argc) {
      scenarioFile = argv[++i];
    } else if (arg == "--port" && i + 1 < argc) {
      options.port = std::atoi(argv[++i]);
    } else {
      std::cerr << "kelvarnite: unknown option " << arg << "\n\n" << kUsage;
      return 2;
    }
  }

  // With --no-browser the simulated machine is also told not to allow desktop programs.
  const kel::lab::MachineOptions machineOptions{.imageFolder = imageFolder(),
                                                .clock = nullptr,
                                                .allowDesktopPrograms = browser};
  // Without --lab the built-in demo scenario is used; a scenario that cannot be loaded ends the
  // start with status 1 and its message.
  auto machine = scenarioFile.empty()
                     ? kel::lab::makeMachine(kel::lab::demoScenario(), machineOptions)
                     : kel::lab::loadMachine(scenarioFile, machineOptions);
  if (!machine) {
    std::cerr << "kelvarnite: " << machine.error().message << "\n";
    return 1;
  }

  options.demo = true;
  options.listenSocketOptions = exclusiveListenSocket;
  options.extraRoutes = [&](httplib::Server& server) {
    // machine is captured by reference and stays alive in main until runProgram returns; **
    // reaches the machine through the Result and the pointer it holds.
    kel::lab::registerLabRoutes(server, **machine);
  };
  options.onServing = [](const std::string& address) {
    std::cout << "Kelvarnite is serving " << address << std::endl;
  };
  auto platform = (*machine)->platform();
  // runProgram's result becomes the process exit status.
  return kel::app::runProgram(platform, options);
}
