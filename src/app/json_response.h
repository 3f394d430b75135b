#pragma once
// Every API answer is JSON that no cache keeps.

#include <string_view>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace kel::app {

void writeJSON(httplib::Response& response, int status, const nlohmann::ordered_json& body);
// {"error": message} with the given status.
void writeError(httplib::Response& response, int status, std::string_view message);

}  // namespace kel::app
