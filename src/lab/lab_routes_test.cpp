// The lab's control routes, over loopback HTTP.

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "lab/machine.h"
#include "testing/temp_folder.h"

namespace kel::lab {
namespace {

using nlohmann::json;

// Each test gets a fresh machine with one 1 MiB drive numbered 0. Its routes are served on a
// loopback port by a background thread.
class LabRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    auto machine = makeMachine({{"drives", {{{"number", 0}, {"serial", "R0"}, {"size", 1048576}}}}},
                               {.imageFolder = m_folder.path()});
    ASSERT_TRUE(machine.has_value()) << machine.error().message;
    m_machine = std::move(*machine);
    // Routes are registered before the server binds and starts listening, so every request finds
    // them.
    registerLabRoutes(m_server, *m_machine);
    // Picks any free port; a result not above 0 means binding failed.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(m_port, 0);
    // listen_after_bind blocks, so it runs on its own thread. The loop that follows waits until
    // the server runs, so the first request cannot race the start.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    // stop makes listen_after_bind return, so the thread can be joined. Members are destroyed in
    // reverse order, so the server goes before the machine its routes refer to.
    m_server.stop();
    if (m_thread.joinable()) m_thread.join();
  }
  httplib::Result post(const std::string& path, const std::string& body) {
    // Each call opens its own client on the fixture's port.
    httplib::Client client("127.0.0.1", m_port);
    return client.Post(path.c_str(), body, "application/json");
  }

  testing::TempFolder m_folder;
  std::unique_ptr<Machine> m_machine;
  httplib::Server m_server;
  int m_port = 0;
  std::thread m_thread;
};

TEST_F(LabRoutes, PlugUnplugAndFaultsChangeTheMachine) {
  // Number 3 is free, since only drive 0 exists.
  auto plugged = post("/lab/plug", R"({"number": 3, "serial": "R3", "size": 1048576})");
  ASSERT_TRUE(plugged);
  EXPECT_EQ(plugged->status, 200);
  EXPECT_EQ(plugged->body, R"({"ok":true})");
  // A plugged drive opens under the physical-drive path carrying its number.
  EXPECT_TRUE(m_machine->platform().devices.open("\\\\.\\PhysicalDrive3", {}).has_value());

  EXPECT_EQ(post("/lab/unplug", R"({"number": 0})")->status, 200);
  // The unplugged drive no longer opens.
  EXPECT_EQ(m_machine->platform().devices.open("\\\\.\\PhysicalDrive0", {}).error().code, 2u);

  // The rule makes opens of disk 3 fail with the code it names, which the next line sees.
  EXPECT_EQ(
      post("/lab/faults", R"({"disk": 3, "on": "open", "action": "fail", "error": 5})")->status,
      200);
  EXPECT_EQ(m_machine->platform().devices.open("\\\\.\\PhysicalDrive3", {}).error().code, 5u);
  // An empty body is fine here because the release route ignores it.
  EXPECT_EQ(post("/lab/release", "")->status, 200);

  httplib::Client client("127.0.0.1", m_port);
  const auto journal = client.Get("/lab/journal");
  ASSERT_TRUE(journal);
  const auto lines = json::parse(journal->body);
  ASSERT_TRUE(lines.is_array());
  // Lab actions are journaled as "lab <action> disk<N>".
  EXPECT_NE(std::find(lines.begin(), lines.end(), "lab plug disk3"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "lab unplug disk0"), lines.end());
}

TEST_F(LabRoutes, BadRequestsAnswer400WithTheReason) {
  struct Case {
    std::string path, body, error;
  };
  // Each case gives the route, the body and the exact message. Number 0 clashes with the fixture's
  // drive, no drive 9 exists, "disk" is not "number", and the fault rule lacks "on".
  const Case cases[] = {
      {"/lab/plug", "{", "the body is not valid JSON"},
      {"/lab/plug", R"({"number": 0, "size": 1048576})", "drive 0 is already plugged in"},
      {"/lab/unplug", R"({"number": 9})", "no drive 9 is plugged in"},
      {"/lab/unplug", R"({"disk": 0})", "the body must be {\"number\": N}"},
      {"/lab/faults", R"({"disk": 0, "action": "hang"})",
       "fault rule: \"on\" must be open, read, write, control, io, every or run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + c.body);
    const auto answer = post(c.path, c.body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    // The whole body is compared as JSON, so the reply must hold the error key and nothing else.
    EXPECT_EQ(json::parse(answer->body), (json{{"error", c.error}}));
  }
}

}  // namespace
}  // namespace kel::lab
