// Lab-only control routes: plug and unplug drives, add faults, end hangs and
// read the journal of a running lab machine.

#include <httplib.h>

#include "lab/machine.h"

namespace kel::lab {

namespace {

// Turns a Result<void> into the reply. Success gives the fixed body {"ok":true} with the default
// status. Failure gives status 400 and a JSON object whose only key "error" holds the message.
void answer(httplib::Response& response, const Result<void>& done) {
  if (done) {
    response.set_content(R"({"ok":true})", "application/json");
    return;
  }
  response.status = 400;
  response.set_content(nlohmann::json{{"error", done.error().message}}.dump(), "application/json");
}

// Runs `act` on the request body read as JSON.
template <class Act>
void withBody(const httplib::Request& request, httplib::Response& response, Act act) {
  // Parsing with exceptions off (the final false) makes malformed text come back as a discarded
  // value instead of throwing, so it can be checked below.
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded()) {
    // Invalid JSON never reaches `act`; the client gets 400 with this message.
    answer(response, Error{0, "the body is not valid JSON"});
    return;
  }
  answer(response, act(body));
}

}  // namespace

// Every handler captures `machine` by reference, so the machine must outlive the server's handling
// of requests.
void registerLabRoutes(httplib::Server& server, Machine& machine) {
  server.Post("/lab/plug",
              [&machine](const httplib::Request& request, httplib::Response& response) {
                // The whole body goes on as the drive description; plug does its own checks.
                withBody(request, response,
                         [&machine](const nlohmann::json& drive) { return machine.plug(drive); });
              });
  server.Post("/lab/unplug", [&machine](const httplib::Request& request,
                                        httplib::Response& response) {
    withBody(request, response, [&machine](const nlohmann::json& body) -> Result<void> {
      // unplug takes a plain int, so the shape is checked here. A non-object, a missing key and a
      // non-integer all get the same message.
      if (!body.is_object() || !body.contains("number") || !body["number"].is_number_integer()) {
        return Error{0, "the body must be {\"number\": N}"};
      }
      return machine.unplug(body["number"].get<int>());
    });
  });
  server.Post("/lab/faults",
              [&machine](const httplib::Request& request, httplib::Response& response) {
                withBody(request, response,
                         [&machine](const nlohmann::json& rule) { return machine.addFault(rule); });
              });
  // The body is ignored, and the empty Result answers success.
  server.Post("/lab/release", [&machine](const httplib::Request&, httplib::Response& response) {
    machine.releaseAll();
    answer(response, {});
  });
  server.Get("/lab/journal", [&machine](const httplib::Request&, httplib::Response& response) {
    // The journal's lines become a JSON array of strings; this route always answers with the
    // default status.
    response.set_content(nlohmann::json(machine.journal()).dump(), "application/json");
  });
}

}  // namespace kel::lab
