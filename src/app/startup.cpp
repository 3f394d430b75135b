#include "app/startup.h"

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/app_context.h"
#include "app/browser.h"
#include "app/elevation.h"
#include "app/instance.h"
#include "app/request_guard.h"
#include "app/routes.h"
#include "app/session_token.h"
#include "app/version.h"

namespace kel::app {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
// Requests are served side by side; a drive listing may take 25 s, so the pool
// is generous.
constexpr std::size_t kRequestWorkers = 32;
// No request needs more; larger bodies are refused before they are read.
constexpr std::size_t kBodyLimit = 1 << 20;
// A client that stops sending in the middle of a request is dropped.
constexpr std::chrono::seconds kReadLimit{30};

std::string baseAddressFor(int port) {
  return "http://" + std::string(kLoopback) + ":" + std::to_string(port) + "/";
}

}  // namespace

void shutdown(AppContext& context) {
  std::error_code ignored;
  std::filesystem::remove(context.instanceFile, ignored);
  std::filesystem::remove(context.tokenFile, ignored);
  platform::exitProcess(context.platform.host, 0);
}

int runProgram(platform::Platform& platform, const StartOptions& options) {
  // A running copy is looked for before elevation, so a start without rights
  // can hand over to an elevated copy without a prompt.
  if (const std::string running = runningInstance(platform.host); !running.empty()) {
    if (!replaceInstance(platform, running)) {
      openBrowser(platform.processes, addressWithToken(running, readTokenFile(platform.host)));
      return 0;
    }
  }
  ensureAdmin(platform);

  // Handlers use the context until the process ends.
  std::unique_ptr<AppContext> context(new AppContext{
      .platform = platform, .disks = {}, .demo = options.demo,
      .instanceFile = portFile(platform.host), .tokenFile = tokenFile(platform.host),
      .guard = {.port = 0, .token = makeToken(platform.host)},
      .state = jobs::State(platform.clock), .settingsMutex = {}});
  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kRequestWorkers); };
  server.set_payload_max_length(kBodyLimit);
  server.set_read_timeout(kReadLimit);
  installRequestGuard(server, context->guard);
  if (options.listenSocketOptions) server.set_socket_options(options.listenSocketOptions);
  if (options.extraRoutes) options.extraRoutes(server);
  registerRoutes(server, *context);

  int port = options.port;
  if (!server.bind_to_port(kLoopback, port)) {
    port = server.bind_to_any_port(kLoopback);
    if (port < 0) {
      platform.desktop.showError(
          kProductName, "Kelvarnite could not start its local web server: no port on " +
                            std::string(kLoopback) + " could be opened");
      return 0;
    }
  }
  context->guard.port = port;
  const std::string baseAddress = baseAddressFor(port);
  writePortFile(platform.host, baseAddress);
  writeTokenFile(platform.host, context->guard.token);
  const std::string pageAddress = addressWithToken(baseAddress, context->guard.token);
  if (options.onServing) options.onServing(pageAddress);

  openBrowser(platform.processes, pageAddress);
  server.listen_after_bind();
  return 0;
}

}  // namespace kel::app
