/*
 * Registers the three routes that another copy of the program or the page calls without a token.
 * /api/ping answers with the product name, version, build and whether context.state reports a run
 * in progress, which lets another start recognise this program and see whether it is busy.
 * /api/session exchanges the start's token for a cookie, and /api/quit answers first and then
 * calls shutdown from a detached thread.
 */
#include "app/program_routes.h"

#include <chrono>
#include <thread>

#include "app/json_response.h"
#include "app/session_token.h"
#include "app/version.h"

namespace kel::app {

void registerProgramRoutes(httplib::Server& server, AppContext& context) {
  server.Get("/api/ping", [&context](const httplib::Request&, httplib::Response& response) {
    writeJSON(response, 200,
              {{"app", kProductName},
               {"version", kVersion},
               {"build", kBuildStamp},
               {"busy", context.state.isRunning()}});
  });

  // The page trades the token of its address for a cookie that scripts of
  // other pages cannot read.
  server.Post("/api/session", [&context](const httplib::Request& request, httplib::Response& response) {
    // Parsing without exceptions: a body that is not JSON yields a discarded value, which is not
    // an object, so it gets the 403.
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    const bool matches = body.is_object() && body.contains("token") && body["token"].is_string() &&
                         sameToken(body["token"].get<std::string>(), context.guard.token);
    if (!matches) {
      writeError(response, 403,
                 "This page is not connected to the running Kelvarnite – open Kelvarnite from its "
                 "icon or start it again.");
      return;
    }
    response.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + context.guard.token +
                                          "; HttpOnly; SameSite=Strict; Path=/");
    writeJSON(response, 200, {{"ok", true}});
  });

  server.Post("/api/quit", [&context](const httplib::Request&, httplib::Response& response) {
    writeJSON(response, 200, {{"ok", true}});
    // The delay lets the answer reach the client before the process ends.
    std::thread([&context] {
      context.platform.clock.sleepFor(std::chrono::milliseconds(300));
      shutdown(context);
    }).detach();
  });
}

}  // namespace kel::app
