#pragma once
// What every request must satisfy before it reaches a route. The engine runs
// with administrator rights and can erase drives, so a web page the user
// happens to visit must not be able to reach it:
// - the Host header names this server (no DNS rebinding), a cross-site Origin
//   or Sec-Fetch-Site is refused;
// - /api/ and /lab/ routes need the per-start token, as the session cookie or
//   the X-Kelvarnite-Token header; GET /api/ping, GET /api/status and
//   POST /api/quit stay open for another copy of the program;
// - every POST carries Content-Type application/json (a cross-site page cannot
//   send that without a preflight, which gets no CORS answer), and routes that
//   change state accept POST only;
// - answers are not sniffed and the page cannot be framed.

#include <string>

#include <httplib.h>

namespace kel::app {

struct GuardSettings {
  int port = 0;
  std::string token;
};

// Installs the checks and the default headers on `server`. `settings` must
// outlive the server; its port is filled in once the server is bound.
void installRequestGuard(httplib::Server& server, const GuardSettings& settings);

}  // namespace kel::app
