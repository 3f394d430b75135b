// The protections of the local API, with real requests to the running program.

#include <gtest/gtest.h>
#include <httplib.h>

#include "testing/running_program.h"

namespace kel::app {
namespace {

// One request and its expected status; contentType is used only for POST, and withToken picks a
// client that sends the start's token.
struct Sent {
  const char* name;
  const char* method;
  const char* path;
  httplib::Headers headers;
  const char* contentType;
  bool withToken;
  int status;
};

TEST(RequestGuard, RefusesWhatAnotherPageOrAStrangerCouldSend) {
  testing::RunningProgram program;
  ASSERT_TRUE(program.serving()) << program.process().output();
  // The origin the page itself would send, used by the own-origin case.
  const std::string own = "http://127.0.0.1:" + std::to_string(program.port());

  // Every POST sends the body {"token":"nope"}, so "session with a wrong token" passes the guard
  // (no token needed, JSON type) and is refused by the route with 403. "rebound host name" is
  // refused although it carries the token, because the Host check comes first.
  const Sent cases[] = {
      {"page without token", "GET", "/api/presence", {}, nullptr, false, 401},
      {"page with token", "GET", "/api/presence", {}, nullptr, true, 200},
      {"wrong token", "GET", "/api/presence", {{"X-Kelvarnite-Token", "0123"}}, nullptr, false, 401},
      {"lab control without token", "POST", "/lab/release", {}, "application/json", false, 401},
      {"ping stays open", "GET", "/api/ping", {}, nullptr, false, 200},
      {"the page itself stays open", "GET", "/", {}, nullptr, false, 200},
      {"rebound host name", "GET", "/api/ping", {{"Host", "evil.example:80"}}, nullptr, true, 403},
      {"localhost is fine", "GET", "/api/ping",
       {{"Host", "localhost:" + std::to_string(program.port())}}, nullptr, true, 200},
      {"foreign origin", "GET", "/api/presence", {{"Origin", "http://evil.example"}}, nullptr, true, 403},
      {"own origin", "GET", "/api/presence", {{"Origin", own}}, nullptr, true, 200},
      {"cross-site fetch", "GET", "/api/presence", {{"Sec-Fetch-Site", "cross-site"}}, nullptr, true, 403},
      {"same-origin fetch", "GET", "/api/presence", {{"Sec-Fetch-Site", "same-origin"}}, nullptr, true, 200},
      {"quit as a form post", "POST", "/api/quit", {}, "text/plain", false, 415},
      {"quit by GET", "GET", "/api/quit", {}, nullptr, true, 405},
      {"session with a wrong token", "POST", "/api/session", {}, "application/json", false, 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = program.client(c.withToken);
    httplib::Result answer = std::string(c.method) == "GET"
                                 ? client->Get(c.path, c.headers)
                                 : client->Post(c.path, c.headers, "{\"token\":\"nope\"}", c.contentType);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << answer->body;
    // The default headers, and the absence of a CORS header, hold for every answer, refusals
    // included.
    EXPECT_EQ(answer->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(answer->get_header_value("X-Frame-Options"), "DENY");
    EXPECT_FALSE(answer->has_header("Access-Control-Allow-Origin"));
  }
  // Nothing above ended the program.
  EXPECT_FALSE(program.process().waitForExit(std::chrono::milliseconds(0)));
}

TEST(RequestGuard, ThePageTradesTheTokenForACookie) {
  testing::RunningProgram program;
  ASSERT_TRUE(program.serving()) << program.process().output();
  auto client = program.client(false);

  // This client sends no token of its own; the token goes in the body, as the page would send it.
  auto session = client->Post("/api/session", "{\"token\":\"" + program.token() + "\"}",
                              "application/json");
  ASSERT_TRUE(session);
  EXPECT_EQ(session->status, 200);
  const std::string cookie = session->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);

  // The name=value part of Set-Cookie is sent after another cookie, so the parser must split at
  // ';' and skip the space.
  const std::string pair = cookie.substr(0, cookie.find(';'));
  auto presence = client->Get("/api/presence", {{"Cookie", "theme=dark; " + pair}});
  ASSERT_TRUE(presence);
  EXPECT_EQ(presence->status, 200);
}

TEST(RequestGuard, BodiesOverOneMebibyteAreRefused) {
  testing::RunningProgram program;
  ASSERT_TRUE(program.serving()) << program.process().output();
  // A body of 1048577 bytes, one more than 1 << 20, must get 413.
  auto answer = program.client()->Post("/api/cancel", std::string((1 << 20) + 1, ' '),
                                       "application/json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 413);
}

}  // namespace
}  // namespace kel::app
