// End-to-end tests of the start sequence: real processes of the Linux program
// talking over loopback.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/version.h"
#include "testing/program_process.h"

namespace kel::app {
namespace {

using testing::ProgramProcess;

std::string addressOf(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

class StartupTest : public ::testing::Test {
 protected:
  // Each copy started here gets TMPDIR and XDG_DATA_HOME inside this test's own folder, so its
  // instance, token and data files stay apart from other tests.
  StartupTest() {
    std::filesystem::create_directories(m_folder.path() / "tmp");
    m_environment = {{"TMPDIR", (m_folder.path() / "tmp").string()},
                     {"XDG_DATA_HOME", (m_folder.path() / "data").string()}};
  }

  std::unique_ptr<ProgramProcess> start(int port) {
    return std::make_unique<ProgramProcess>(
        std::vector<std::string>{"--no-browser", "--port", std::to_string(port)}, m_environment);
  }

  // Starts on a machine without drives, described by `scenario`.
  std::unique_ptr<ProgramProcess> startOn(const nlohmann::json& scenario, int port) {
    // The scenario is written to a file and passed with --lab, so the started copy runs on the
    // described machine instead of real drives.
    const auto file = m_folder.path() / "scenario.json";
    std::ofstream(file) << scenario.dump();
    return std::make_unique<ProgramProcess>(
        std::vector<std::string>{"--no-browser", "--port", std::to_string(port), "--lab",
                                 file.string()},
        m_environment);
  }

  // The instance file is expected under the TMPDIR given to every started copy.
  std::filesystem::path instanceFile() const {
    return m_folder.path() / "tmp" / "kelvarnite-instance.txt";
  }

  testing::TempFolder m_folder;
  std::map<std::string, std::string> m_environment;
};

// Another copy of the program, played by the test: answers ping and status as
// told and stops serving once asked to quit.
class FakeCopy {
 public:
  // The ping and status bodies are fixed per fake copy, so each case decides how the started
  // program judges the running copy.
  explicit FakeCopy(const nlohmann::json& ping,
                    const nlohmann::json& status = nlohmann::json{{"running", false}})
      : m_port(testing::freeLoopbackPort()) {
    m_server.Get("/api/ping", [ping](const httplib::Request&, httplib::Response& response) {
      response.set_content(ping.dump(), "application/json");
    });
    m_server.Get("/api/status", [status](const httplib::Request&, httplib::Response& response) {
      response.set_content(status.dump(), "application/json");
    });
    m_server.Post("/api/quit", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"ok":true})", "application/json");
      m_quitAsked = true;
      // The stop runs on its own thread, so this handler can still return and send its answer.
      std::thread([this] { m_server.stop(); }).detach();
    });
    // Bound and listening before the constructor returns; the thread only accepts.
    m_server.bind_to_port("127.0.0.1", m_port);
    // listen_after_bind blocks until stop, so it runs on m_thread, which the destructor joins.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
  }
  ~FakeCopy() {
    m_server.stop();
    m_thread.join();
  }
  std::string address() const { return addressOf(m_port); }
  bool quitAsked() const { return m_quitAsked; }

 private:
  int m_port;
  httplib::Server m_server;
  std::thread m_thread;
  // Atomic because the quit handler sets it on a server thread while the test reads it.
  std::atomic<bool> m_quitAsked{false};
};

nlohmann::json pingOf(const std::string& address) {
  httplib::Client client(address.substr(0, address.size() - 1));
  auto answer = client.Get("/api/ping");
  // Null when nothing answers; a body that is not JSON parses to a discarded value instead of
  // throwing.
  if (!answer) return nullptr;
  return nlohmann::json::parse(answer->body, nullptr, false);
}

TEST_F(StartupTest, SecondStartOfTheSameBuildOpensTheBrowserOnTheFirstAndEnds) {
  const int port = testing::freeLoopbackPort();
  auto first = start(port);
  const auto serving = first->waitForLine("Kelvarnite is serving " + addressOf(port) + "?token=");
  ASSERT_TRUE(serving) << first->output();
  EXPECT_EQ(testing::readFile(instanceFile()), addressOf(port));
  const std::string pageAddress = serving->substr(serving->find("http://"));

  // The second copy opens the browser on the first, with the first copy's token.
  auto second = start(testing::freeLoopbackPort());
  EXPECT_EQ(second->waitForExit(), 0) << second->output();
  // The second copy must open the browser on the first copy's full page address, token included.
  EXPECT_TRUE(second->waitForLine("lab: browser " + pageAddress)) << second->output();
  EXPECT_EQ(second->output().find("Kelvarnite is serving"), std::string::npos);

  // A zero wait only checks that the first copy is still running.
  EXPECT_FALSE(first->waitForExit(std::chrono::milliseconds(0)));
  EXPECT_EQ(pingOf(addressOf(port))["app"], "Kelvarnite");
  EXPECT_EQ(testing::readFile(instanceFile()), addressOf(port));
}

TEST_F(StartupTest, PortHeldByAnotherProgramFallsBackToAFreePortThatALaterStartFinds) {
  httplib::Server other;
  const int heldPort = testing::freeLoopbackPort();
  // Another server holds the port first, so the program must fall back to a port of its own.
  ASSERT_TRUE(other.bind_to_port("127.0.0.1", heldPort));
  std::thread otherThread([&] { other.listen_after_bind(); });

  auto first = start(heldPort);
  const auto serving = first->waitForLine("Kelvarnite is serving ");
  ASSERT_TRUE(serving) << first->output();
  const std::string pageAddress = serving->substr(serving->find("http://"));
  const std::string address = pageAddress.substr(0, pageAddress.find('?'));
  EXPECT_NE(address, addressOf(heldPort));
  EXPECT_EQ(testing::readFile(instanceFile()), address);

  // Started on the same held port, the second copy still has to find the first copy through the
  // instance file.
  auto second = start(heldPort);
  EXPECT_EQ(second->waitForExit(), 0) << second->output();
  EXPECT_TRUE(second->waitForLine("lab: browser " + address)) << second->output();

  other.stop();
  otherThread.join();
}

TEST_F(StartupTest, AnotherBuildIsAskedToQuitAndReplaced) {
  struct Case {
    const char* name;
    nlohmann::json ping;
  } cases[] = {
      {"same version, other build", {{"app", "Kelvarnite"}, {"version", kVersion}, {"build", "2020-01-01_0000"}, {"busy", false}}},
      {"older version, idle", {{"app", "Kelvarnite"}, {"version", "1.18.2"}, {"build", "2026-01-01_0000"}, {"busy", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake copy per case; its destructor stops it at the end of the iteration.
    FakeCopy old(c.ping);
    {
      // The inner scope closes the stream, so the address is on disk before the program starts.
      std::ofstream(instanceFile()) << old.address();
    }
    const int port = testing::freeLoopbackPort();
    auto replacement = start(port);
    ASSERT_TRUE(replacement->waitForLine("Kelvarnite is serving " + addressOf(port)))
        << replacement->output();
    EXPECT_TRUE(old.quitAsked());
    // The old copy is idle, so the user is never asked before it is replaced.
    EXPECT_EQ(replacement->output().find("lab: asked"), std::string::npos);
    EXPECT_EQ(testing::readFile(instanceFile()), addressOf(port));
  }
}

TEST_F(StartupTest, ABusyOlderCopyIsReplacedOnlyWhenTheUserSaysYes) {
  struct Case {
    const char* answer;
    nlohmann::json ping;
    nlohmann::json status;
    bool replaced;
  } cases[] = {
      {"no", {{"app", "Kelvarnite"}, {"version", "1.18.0"}, {"busy", true}}, {{"running", false}}, false},
      {"no", {{"app", "Kelvarnite"}, {"busy", false}}, {{"running", true}}, false},
      {"no", {{"app", "Kelvarnite"}, {"version", "1.18.0"}}, {{"jobs", {{"2", {{"mode", "erase"}}}}}}, false},
      {"yes", {{"app", "Kelvarnite"}, {"version", "1.18.0"}, {"busy", true}}, {{"running", true}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ping.dump() + " " + c.status.dump());
    FakeCopy old(c.ping, c.status);
    {
      std::ofstream(instanceFile()) << old.address();
    }
    const int port = testing::freeLoopbackPort();
    // The lab desktop answers the replace question with this case's answer.
    auto program = startOn({{"desktop", {{"answers", {c.answer}}}}}, port);
    // A ping without a version is described as an older version; every versioned case here uses
    // 1.18.0.
    const std::string description =
        c.ping.contains("version") ? "Kelvarnite version 1.18.0" : "Kelvarnite an older version";
    EXPECT_TRUE(program->waitForLine("lab: asked Kelvarnite: " + description +
                                     " is already running and is in the middle of a test or erase."))
        << program->output();
    if (c.replaced) {
      EXPECT_TRUE(program->waitForLine("Kelvarnite is serving " + addressOf(port))) << program->output();
      EXPECT_TRUE(old.quitAsked());
    } else {
      // Told no, the program ends with status 0 and opens the browser on the old copy, which is
      // never asked to quit.
      EXPECT_EQ(program->waitForExit(), 0) << program->output();
      EXPECT_TRUE(program->waitForLine("lab: browser " + old.address())) << program->output();
      EXPECT_FALSE(old.quitAsked());
    }
  }
}

TEST_F(StartupTest, WithoutAdministratorRightsAnElevatedCopyIsStartedOrTheUserIsTold) {
  struct Case {
    const char* elevation;
    int status;
    bool errorBox;
  } cases[] = {{"accept", 0, false}, {"refuse", 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elevation);
    auto program = startOn({{"elevated", false}, {"elevation", c.elevation}},
                           testing::freeLoopbackPort());
    EXPECT_EQ(program->waitForExit(), c.status) << program->output();
    const bool told = program->output().find(
                          "Kelvarnite needs administrator permission to read drives directly.") !=
                      std::string::npos;
    EXPECT_EQ(told, c.errorBox) << program->output();
    EXPECT_EQ(program->output().find("Kelvarnite is serving"), std::string::npos);
    // No copy served, so none wrote an instance file.
    EXPECT_FALSE(std::filesystem::exists(instanceFile()));
  }
}

TEST_F(StartupTest, SameVersionWithoutABuildIsReused) {
  FakeCopy old(nlohmann::json{{"app", "Kelvarnite"}, {"version", kVersion}, {"busy", false}});
  {
    // Spaces and a newline around the address must still be read as that address.
    std::ofstream(instanceFile()) << "  " << old.address() << "\n";
  }
  auto second = start(testing::freeLoopbackPort());
  EXPECT_EQ(second->waitForExit(), 0) << second->output();
  EXPECT_TRUE(second->waitForLine("lab: browser " + old.address())) << second->output();
  // A copy of the same version without a build is reused, not asked to quit.
  EXPECT_FALSE(old.quitAsked());
}

TEST_F(StartupTest, StaleOrForeignInstanceFileIsIgnored) {
  FakeCopy foreign(nlohmann::json{{"app", "Something else"}, {"version", kVersion}});
  // Three stale contents: a server that answers as another app, a free port nobody listens on, and
  // text that is not an address.
  const std::string stale[] = {foreign.address(), addressOf(testing::freeLoopbackPort()), "garbage"};
  for (const auto& content : stale) {
    SCOPED_TRACE(content);
    {
      std::ofstream(instanceFile()) << content;
    }
    const int port = testing::freeLoopbackPort();
    auto program = start(port);
    ASSERT_TRUE(program->waitForLine("Kelvarnite is serving " + addressOf(port))) << program->output();
    EXPECT_FALSE(foreign.quitAsked());
    // Each program is told to quit, so the next case starts without a running copy.
    httplib::Client client("127.0.0.1", port);
    client.Post("/api/quit", "{}", "application/json");
    EXPECT_EQ(program->waitForExit(), 0);
  }
}

TEST_F(StartupTest, OtherPathsAre404AndQuitAnswersBeforeTheProcessEnds) {
  const int port = testing::freeLoopbackPort();
  auto program = start(port);
  ASSERT_TRUE(program->waitForLine("Kelvarnite is serving")) << program->output();
  httplib::Client client("127.0.0.1", port);

  // These paths fall to the catch-all route, which serves the page only at "/".
  for (const char* path : {"/index.html", "/nothing", "/res/icon.ico"}) {
    SCOPED_TRACE(path);
    auto answer = client.Get(path);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404);
    EXPECT_EQ(answer->body, "404 page not found");
  }
  auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store");
  auto icon = client.Get("/icon.png");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(icon->get_header_value("Cache-Control"), "max-age=86400");
  // A PNG file starts with one byte and then "PNG", so bytes 1 to 3 show the icon arrived whole.
  EXPECT_EQ(icon->body.substr(1, 3), "PNG");

  auto quit = client.Post("/api/quit", "", "application/json");
  ASSERT_TRUE(quit);
  EXPECT_EQ(quit->status, 200);
  EXPECT_EQ(nlohmann::json::parse(quit->body), nlohmann::json({{"ok", true}}));
  EXPECT_EQ(program->waitForExit(), 0);
  // Quitting removes the instance file before the process ends.
  EXPECT_FALSE(std::filesystem::exists(instanceFile()));
}

}  // namespace
}  // namespace kel::app
