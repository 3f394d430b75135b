/*
 * Serves the page and its static files from the embedded files. Each fixed file gets a day-long
 * cache header. A catch-all pattern, registered after the fixed files, answers "/" with the page
 * and no caching, and answers any other path with a plain 404 text.
 */
#include "app/static_routes.h"

#include <string>

#include "app/any_method.h"
#include "app/embedded_files.h"

namespace kel::app {
namespace {

void serveFile(httplib::Server& server, const std::string& route, std::string_view file,
               const char* contentType) {
  // at() throws when the file is not embedded, so a missing resource fails at registration rather
  // than on a request.
  const std::string_view bytes = embeddedFiles().at(file);
  onAnyMethod(server, route, [bytes, contentType](const httplib::Request&, httplib::Response& response) {
    response.set_header("Cache-Control", "max-age=86400");
    response.set_content(bytes.data(), bytes.size(), contentType);
  });
}

}  // namespace

void registerStaticRoutes(httplib::Server& server) {
  serveFile(server, "/favicon.ico", "res/icon.ico", "image/x-icon");
  serveFile(server, "/icon.png", "res/icon-256.png", "image/png");
  serveFile(server, "/qrcode.js", "res/qrcode.js", "text/javascript");

  const std::string_view page = embeddedFiles().at("index.html");
  // The pattern matches every path, so the path check inside decides between the page and 404.
  onAnyMethod(server, ".*", [page](const httplib::Request& request, httplib::Response& response) {
    if (request.path != "/") {
      response.status = 404;
      response.set_content("404 page not found", "text/plain; charset=utf-8");
      return;
    }
    response.set_header("Cache-Control", "no-store");
    response.set_content(page.data(), page.size(), "text/html; charset=utf-8");
  });
}

}  // namespace kel::app
