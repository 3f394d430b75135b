#pragma once
// Routes that answer whatever the request method is.

#include <httplib.h>

namespace kel::app {

inline void onAnyMethod(httplib::Server& server, const std::string& pattern,
                        const httplib::Server::Handler& handler) {
  server.Get(pattern, handler);
  server.Post(pattern, handler);
  server.Put(pattern, handler);
  server.Patch(pattern, handler);
  server.Delete(pattern, handler);
  server.Options(pattern, handler);
}

}  // namespace kel::app
