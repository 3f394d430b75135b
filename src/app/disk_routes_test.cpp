// /api/disks and /api/presence of the running program on the demo machine.

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "app/version.h"
#include "testing/running_program.h"

namespace kel::app {
namespace {

// Starts the program in demo mode. /api/disks must answer JSON that may not be cached, with at
// least six drives. Drive 0 must be an NVMe boot drive holding Windows, and SATA and USB buses
// must both appear.
TEST(DiskRoutes, TheDemoMachinesDrivesAndTheirPresence) {
  testing::RunningProgram program;
  ASSERT_TRUE(program.serving()) << program.process().output();
  const auto owned = program.client();
  auto& client = *owned;

  auto answer = client.Get("/api/disks");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-store");
  const auto body = nlohmann::json::parse(answer->body);
  EXPECT_EQ(body["demo"], true);
  EXPECT_EQ(body["version"], kVersion);
  EXPECT_EQ(body["build"], kBuildStamp);
  EXPECT_TRUE(body.contains("dataDir"));
  const auto& disks = body["disks"];
  ASSERT_GE(disks.size(), 6u);
  EXPECT_EQ(disks[0]["number"], 0);
  EXPECT_EQ(disks[0]["busType"], "NVMe");
  EXPECT_EQ(disks[0]["isBoot"], true);
  EXPECT_EQ(disks[0]["hostsWindows"], true);
  // The bus types are joined with spaces, so one search finds a bus wherever it is in the list.
  std::string buses;
  for (const auto& disk : disks) {
    buses += disk["busType"].get<std::string>() + " ";
    EXPECT_TRUE(disk["smart"].is_object());
    EXPECT_TRUE(disk["volumes"].is_array());
    EXPECT_EQ(disk["unresponsive"], false);
  }
  EXPECT_NE(buses.find("SATA"), std::string::npos);
  EXPECT_NE(buses.find("USB"), std::string::npos);

  // The demo's internal drives answer their identify and health queries: a
  // healthy NVMe system SSD, a worn SATA SSD and a hard drive with reallocated
  // and pending sectors.
  struct Expected {
    int number;
    const char* kind;
    const char* status;
    const char* brand;
    const char* link;
  } expected[] = {{0, "NVMe", "PASSED", "Samsung", "PCIe Gen4 x4"},
                  {1, "ATA", "WARNING", "Crucial", "SATA 6 Gb/s"},
                  {2, "ATA", "WARNING", "Seagate", "SATA 6 Gb/s"}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.number);
    // Indexing by number assumes that drive n sits at position n of the list.
    const auto& disk = disks[e.number];
    EXPECT_EQ(disk["smart"]["kind"], e.kind);
    EXPECT_EQ(disk["smart"]["status"], e.status);
    EXPECT_EQ(disk["smart"]["available"], true);
    EXPECT_EQ(disk["brand"], e.brand);
    EXPECT_EQ(disk["link"], e.link);
  }
  // The worn hard drive must give its two counted reasons, in this order, next to its WARNING
  // status.
  EXPECT_EQ(disks[2]["smart"]["reasons"],
            nlohmann::json({"Reallocated sectors: 24", "Current pending sectors: 8"}));

  auto presence = client.Get("/api/presence");
  ASSERT_TRUE(presence);
  const std::string signature = nlohmann::json::parse(presence->body)["sig"];
  // rfind at position 0 tests a prefix, so the signature must start with drive 0 as "0:".
  EXPECT_EQ(signature.rfind("0:", 0), 0u);

  // A drive plugged in while the program runs changes the signature.
  auto plugged = client.Post(
      "/lab/plug", R"({"number": 9, "size": 32017047552, "bus": "USB", "removable": true})",
      "application/json");
  ASSERT_TRUE(plugged);
  EXPECT_EQ(plugged->status, 200) << plugged->body;
  presence = client.Get("/api/presence");
  ASSERT_TRUE(presence);
  // Plugging in drive 9 of 32017047552 bytes appends one number:size entry, ",9:32017047552", to
  // the old signature.
  EXPECT_EQ(nlohmann::json::parse(presence->body)["sig"], signature + ",9:32017047552");
}

}  // namespace
}  // namespace kel::app
