/*
 * Installs one pre-routing handler that runs its checks in a fixed order: Host, Origin,
 * Sec-Fetch-Site, token, POST-only routes, JSON content type. The first failing check answers with
 * a JSON error and returns Handled, so no route runs; Unhandled lets the request go on to its
 * route. The default headers go on every answer, refusals included. Port and token are read from
 * settings on each request, so a port filled in after binding is seen.
 */
#include "app/request_guard.h"

#include <array>
#include <string_view>

#include "app/json_response.h"
#include "app/session_token.h"

namespace kel::app {
namespace {

// Routes that change something: POST only.
constexpr std::array<std::string_view, 4> kPostOnly = {"/api/quit", "/api/clear", "/api/cancel",
                                                       "/api/session"};

// substr clamps to the text's length, so a text shorter than the prefix compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool isOwnHost(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

// Walks the Cookie header pair by pair, splitting at ';' and dropping leading spaces; in
// "theme=dark; name=abc" the value for name is abc. Gives an empty text when the header or the
// name is absent.
std::string cookieValue(const httplib::Request& request, std::string_view name) {
  const std::string header = request.get_header_value("Cookie");
  std::string_view rest = header;
  while (!rest.empty()) {
    const auto end = rest.find(';');
    std::string_view pair = rest.substr(0, end);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    // The '=' check stops a cookie whose name only begins with name from matching.
    if (startsWith(pair, name) && pair.size() > name.size() && pair[name.size()] == '=') {
      return std::string(pair.substr(name.size() + 1));
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return {};
}

bool needsToken(const httplib::Request& request) {
  const std::string_view path = request.path;
  if (!startsWith(path, "/api/") && !startsWith(path, "/lab/")) return false;
  if (request.method == "GET" && (path == "/api/ping" || path == "/api/status")) return false;
  if (request.method == "POST" && (path == "/api/quit" || path == "/api/session")) return false;
  return true;
}

bool isJson(const httplib::Request& request) {
  const std::string type = request.get_header_value("Content-Type");
  return type == "application/json" || startsWith(type, "application/json;");
}

}  // namespace

void installRequestGuard(httplib::Server& server, const GuardSettings& settings) {
  server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                              {"X-Frame-Options", "DENY"},
                              {"Content-Security-Policy", "frame-ancestors 'none'"}});
  server.set_pre_routing_handler([&settings](const httplib::Request& request,
                                             httplib::Response& response) {
    using Outcome = httplib::Server::HandlerResponse;
    const auto refuse = [&](int status, std::string_view message) {
      writeError(response, status, message);
      return Outcome::Handled;
    };
    const std::string origin = "http://127.0.0.1:" + std::to_string(settings.port);
    const std::string localOrigin = "http://localhost:" + std::to_string(settings.port);
    if (!isOwnHost(request.get_header_value("Host"), settings.port)) {
      return refuse(403, "This address is not Kelvarnite's – nothing was done.");
    }
    if (request.has_header("Origin")) {
      const std::string sender = request.get_header_value("Origin");
      if (sender != origin && sender != localOrigin) {
        return refuse(403, "Requests from other web pages are refused – nothing was done.");
      }
    }
    if (request.has_header("Sec-Fetch-Site")) {
      const std::string site = request.get_header_value("Sec-Fetch-Site");
      if (site != "same-origin" && site != "none") {
        return refuse(403, "Requests from other web pages are refused – nothing was done.");
      }
    }
    if (needsToken(request)) {
      // A token header, when present, is used even if it is wrong; the cookie is consulted only
      // when the header is absent.
      const std::string given = request.has_header(kTokenHeader)
                                    ? request.get_header_value(kTokenHeader)
                                    : cookieValue(request, kSessionCookie);
      if (!sameToken(given, settings.token)) {
        return refuse(401,
                      "This page is not connected to the running Kelvarnite – open Kelvarnite "
                      "from its icon or start it again.");
      }
    }
    // This comes after the token check, so GET /api/quit gets 401 without a token and 405 with
    // one.
    for (const auto route : kPostOnly) {
      if (request.path == route && request.method != "POST") {
        return refuse(405, "This action must be sent as POST – nothing was done.");
      }
    }
    // Every POST, the open /api/quit and /api/session included, must declare JSON; text/plain gets
    // 415.
    if (request.method == "POST" && !isJson(request)) {
      return refuse(415, "Requests must be sent as JSON – nothing was done.");
    }
    return Outcome::Unhandled;
  });
}

}  // namespace kel::app
