// /api/test of the running program on a lab machine: the refusals, the busy
// rule, a read test from start to its result and log row, and an unlocked
// boot drive.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "testing/lab_program_test.h"

namespace kel::app {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Four lab seconds pass in one real second: the random phase takes a second,
// and the watchdog's 45 s are still far beyond any pause of a busy machine.
const json kScenario = {{"clock", {{"scale", 4}}},
                        {"drives",
                         {{{"number", 1},
                           {"size", 536870912},
                           {"bus", "SATA"},
                           {"mediaType", "SSD"},
                           {"model", "Crucial CT500MX500SSD1"},
                           {"serial", "2113E592C1F4"},
                           {"firmware", "M3CR043"}},
                          {{"number", 2},
                           {"size", 268435456},
                           {"bus", "SATA"},
                           {"mediaType", "SSD"},
                           {"model", "Samsung SSD 860 EVO 250GB"},
                           {"serial", "S3YHNX0M123456"},
                           {"isBoot", true},
                           {"isSystem", true}}}}};

class TestRoute : public testing::LabProgramTest {
 protected:
  TestRoute() : LabProgramTest(kScenario) {}

  // The drive's result once its job has filed it; null after a minute.
  json awaitResult(int disk) {
    for (int i = 0; i < 3000; ++i) {
      const json current = status();
      if (current["results"].contains(std::to_string(disk))) {
        return current["results"][std::to_string(disk)];
      }
      std::this_thread::sleep_for(20ms);
    }
    return json();
  }
  json status() { return get("/api/status"); }
};

TEST_F(TestRoute, RefusesUnknownAndLockedDrivesRunsOneTestPerDriveAndLogsIt) {
  ASSERT_TRUE(m_program.serving()) << m_program.process().output();
  auto listing = m_client->Get("/api/disks");
  ASSERT_TRUE(listing);
  const std::filesystem::path dataDir = json::parse(listing->body)["dataDir"].get<std::string>();

  EXPECT_EQ(post("/api/test", {{"disk", 7}}), json({{"error", "Unknown drive"}}));
  EXPECT_EQ(m_status, 400);
  EXPECT_EQ(post("/api/test", {{"disk", 2}, {"mode", "quick"}}),
            json({{"error",
                   "This is the boot drive. It is locked to protect it – unlock it first if you "
                   "really mean to test it."}}));
  EXPECT_EQ(m_status, 403);
  EXPECT_EQ(status()["jobs"], json::object());

  // The first read hangs until released, so the job is surely still running
  // when the second request comes.
  post("/lab/faults",
       {{"name", "slow"}, {"disk", 1}, {"on", "read"}, {"nth", 1}, {"action", "hang"}});
  ASSERT_EQ(m_status, 200);
  // Only exactly "full" asks for the full scan.
  EXPECT_EQ(post("/api/test", {{"disk", 1}, {"mode", "Full"}, {"fp", "ignored"}}),
            json({{"ok", true}}));
  EXPECT_EQ(m_status, 200);
  EXPECT_EQ(post("/api/test", {{"disk", 1}, {"mode", "full"}}),
            json({{"error", "This drive is already busy with another test"}}));
  EXPECT_EQ(m_status, 409);
  EXPECT_EQ(status()["jobs"]["1"]["mode"], "quick");

  post("/lab/release", json::object());
  const json result = awaitResult(1);
  ASSERT_TRUE(result.is_object()) << status().dump();
  EXPECT_EQ(result["mode"], "quick");
  EXPECT_EQ(result["verdict"], "PASS") << result["reasons"];
  EXPECT_EQ(result["readErrors"], 0);
  EXPECT_EQ(result["chunks"], 1024);
  EXPECT_EQ(result["disk"]["model"], "Crucial CT500MX500SSD1");
  EXPECT_EQ(status()["jobs"], json::object());

  std::ifstream log(dataDir / "ssd-test-log.csv");
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("Tested,Verdict,Model,Serial,"));
  EXPECT_NE(lines[1].find(",PASS,Crucial CT500MX500SSD1,2113E592C1F4,1,SATA,SSD,"),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[1].find(",quick,100.00,0,"), std::string::npos) << lines[1];

  // Unlocked, the boot drive may be read-tested.
  post("/api/lock", {{"disk", 2}, {"unlock", true}, {"confirm", "UNLOCK"}});
  ASSERT_EQ(m_status, 200);
  EXPECT_EQ(post("/api/test", {{"disk", 2}, {"mode", "full"}}), json({{"ok", true}}));
  const json unlocked = awaitResult(2);
  ASSERT_TRUE(unlocked.is_object()) << status().dump();
  EXPECT_EQ(unlocked["mode"], "full");
  EXPECT_EQ(unlocked["readErrors"], 0);
}

}  // namespace
}  // namespace kel::app
