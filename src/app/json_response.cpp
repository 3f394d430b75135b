#include "app/json_response.h"

namespace kel::app {

void writeJSON(httplib::Response& response, int status, const nlohmann::ordered_json& body) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  // Replacement characters instead of an exception for a drive that reports
  // bytes that are not UTF-8 in its identity texts.
  response.set_content(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                       "application/json");
}

void writeError(httplib::Response& response, int status, std::string_view message) {
  writeJSON(response, status, nlohmann::ordered_json{{"error", message}});
}

}  // namespace kel::app
