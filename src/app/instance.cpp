/*
 * Finds and replaces an earlier copy of the program through a port file in the temp folder.
 * writePortFile records this copy's base address. runningInstance reads that address back and
 * accepts it only when /api/ping there names the product. replaceInstance compares the running
 * copy's version and build with its own, asks before stopping a busy copy, sends /api/quit and
 * polls until the copy stops answering. The JSON helpers give empty values on any failure, so a
 * dead or foreign server reads as nothing.
 */
#include "app/instance.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "app/paths.h"
#include "app/session_token.h"
#include "app/version.h"
#include "drives/normalize.h"

namespace kel::app {
namespace {

using namespace std::chrono_literals;

// A ping must answer within 1.5 s, and each replace step allows 2 s. After quit is sent, the copy
// is polled 50 times 200 ms apart, which is up to 10 s.
constexpr auto kPingLimit = 1500ms;
constexpr auto kReplaceLimit = 2s;
constexpr auto kQuitPollInterval = 200ms;
constexpr int kQuitPolls = 50;

// "http://127.0.0.1:47800/" → a client for "http://127.0.0.1:47800".
httplib::Client clientFor(const std::string& address, std::chrono::milliseconds limit) {
  std::string origin = address;
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  httplib::Client client(origin);
  client.set_connection_timeout(limit);
  client.set_read_timeout(limit);
  client.set_write_timeout(limit);
  return client;
}

nlohmann::json getJson(httplib::Client& client, const char* path) {
  auto answer = client.Get(path);
  // A failed request, a status other than 200 or bad JSON gives a value that textOf and flagOf
  // read as empty and false.
  if (!answer || answer->status != 200) return nlohmann::json();
  return nlohmann::json::parse(answer->body, nullptr, false);
}

std::string textOf(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flagOf(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return false;
  const auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

// Busy when the ping says so, when /api/status reports running, or when its jobs object is not
// empty. A status that cannot be read counts as idle.
bool isBusy(httplib::Client& client, const nlohmann::json& ping) {
  if (flagOf(ping, "busy")) return true;
  const auto status = getJson(client, "/api/status");
  if (flagOf(status, "running")) return true;
  if (status.is_object()) {
    const auto jobs = status.find("jobs");
    if (jobs != status.end() && jobs->is_object() && !jobs->empty()) return true;
  }
  return false;
}

// Fills up to three "%s" markers from left to right, and values without a marker are dropped.
std::string format(const char* pattern, const std::string& a, const std::string& b,
                   const std::string& c) {
  std::string text = pattern;
  for (const auto* value : {&a, &b, &c}) {
    const auto at = text.find("%s");
    if (at == std::string::npos) break;
    text.replace(at, 2, *value);
  }
  return text;
}

}  // namespace

std::filesystem::path portFile(platform::Host& host) {
  return pathFromUtf8(host.tempFolder()) / "kelvarnite-instance.txt";
}

void writePortFile(platform::Host& host, const std::string& baseAddress) {
  const auto path = portFile(host);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << baseAddress;
  file.close();
  std::error_code ignored;
  using std::filesystem::perms;
  // The owner may write and everyone else may only read. A failure to set these permissions is
  // ignored.
  std::filesystem::permissions(
      path, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read,
      ignored);
}

std::string runningInstance(platform::Host& host) {
  std::ifstream file(portFile(host), std::ios::binary);
  if (!file) return {};
  std::stringstream content;
  content << file.rdbuf();
  const std::string address = drives::trim(content.str());
  if (address.empty()) return {};

  auto client = clientFor(address, kPingLimit);
  const auto ping = getJson(client, "/api/ping");
  // Any answer that does not name the product, or no answer at all, means no copy is running.
  return textOf(ping, "app") == kProductName ? address : std::string();
}

bool replaceInstance(platform::Platform& platform, const std::string& address) {
  auto client = clientFor(address, kReplaceLimit);
  // A copy that keeps a token gets it back; older copies ignore the header.
  if (const std::string token = readTokenFile(platform.host); !token.empty()) {
    client.set_default_headers({{kTokenHeader, token}});
  }
  const auto ping = getJson(client, "/api/ping");
  const std::string version = textOf(ping, "version");
  const std::string build = textOf(ping, "build");
  // The same version with the same build, or with none reported, means nothing is replaced.
  if (version == kVersion && (build.empty() || build == kBuildStamp)) return false;

  const std::string description = version.empty() ? "an older version" : "version " + version;
  if (isBusy(client, ping)) {
    const std::string question = format(
        "Kelvarnite %s is already running and is in the middle of a test or erase.\n\n"
        "Stop it and start version %s instead?\n\n(No = keep using the running %s.)",
        description, kVersion, description);
    // Answering No keeps the running copy, and nothing is replaced.
    if (!platform.desktop.askYesNo(kProductName, question)) return false;
  }

  client.Post("/api/quit", "{}", "application/json");
  for (int poll = 0; poll < kQuitPolls; ++poll) {
    platform.clock.sleepFor(kQuitPollInterval);
    // A ping that gets no answer means the old copy has gone.
    if (!client.Get("/api/ping")) return true;
  }
  platform.desktop.showError(
      kProductName, "Kelvarnite " + description +
                        " is still running and could not be closed. Right-click the Kelvarnite "
                        "icon next to the clock, choose Quit, then start Kelvarnite again.");
  platform::exitProcess(platform.host, 1);
}

}  // namespace kel::app
