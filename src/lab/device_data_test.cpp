// A drive's own answers as a scenario gives them: described briefly,
// recorded as hex or files, replayed from the engine's `raw` map, or taken
// from the shared fixtures; and the mistakes a scenario can make with them.

#include <gtest/gtest.h>

#include <fstream>

#include "lab/machine.h"
#include "lab/recorded_answers.h"
#include "lab/test_requests.h"
#include "testing/temp_folder.h"

namespace kel::lab {
namespace {

using namespace test_requests;
using nlohmann::json;

// The shared fixture folder, used both as the scenario's fixtureFolder and to read the bytes the
// answers are compared with.
const std::filesystem::path kFixtures = KEL_SOURCE_DIR "/../shared/fixtures";

// Two lower-case digits per byte, high nibble first, e.g. byte 0x3A gives "3a", the text form the
// "recorded" values take.
std::string hex(const std::vector<std::byte>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::byte b : bytes) {
    text += kDigits[std::to_integer<unsigned>(b) >> 4];
    text += kDigits[std::to_integer<unsigned>(b) & 0xF];
  }
  return text;
}

// Byte i is (i * 7 + seed) mod 256, so seed 3 starts 03 0a 11; different seeds keep the blocks of
// one test apart.
std::vector<std::byte> pattern(std::size_t size, unsigned seed) {
  std::vector<std::byte> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>((i * 7 + seed) & 0xFF);
  return bytes;
}

// Opens "\\.\PhysicalDriveN"; a failed open records a failed expectation and gives null.
std::unique_ptr<platform::Handle> openDrive(Machine& machine, int number) {
  auto handle = machine.platform().devices.open("\\\\.\\PhysicalDrive" + std::to_string(number),
                                                {.access = 0xC0000000});
  EXPECT_TRUE(handle.has_value());
  return handle ? std::move(*handle) : nullptr;
}

// The SATA drive records only its SMART data and the NVMe drive an identify of 1024 bytes, a
// quarter of a full page, plus its health log; everything else must be composed.
TEST(LabDeviceData, ReplaysTheEnginesRawMapAsItStands) {
  const auto smartData = pattern(512, 3);
  const auto nvmeIdentify = pattern(1024, 5);
  const auto healthLog = pattern(512, 9);
  const json scenario = {
      {"drives", json::array({{{"number", 1},
                               {"bus", "SATA"},
                               {"size", 1 << 20},
                               {"recorded",
                                {{"path", "direct SATA (SMART_RCV_DRIVE_DATA)"},
                                 {"smartData", hex(smartData)}}}},
                              {{"number", 2},
                               {"bus", "NVMe"},
                               {"size", 1 << 20},
                               {"recorded",
                                {{"path", "direct NVMe (IOCTL_STORAGE_QUERY_PROPERTY)"},
                                 {"identify", hex(nvmeIdentify)},
                                 {"healthLog", hex(healthLog)}}}}})}};
  testing::TempFolder folder;
  auto machine = makeMachine(scenario, {.imageFolder = folder.path()});
  ASSERT_TRUE(machine.has_value()) << machine.error().message;

  auto sata = openDrive(**machine, 1);
  EXPECT_EQ(smartReceive(*sata, 0xB0, 0xD0).data(), smartData);
  // No thresholds were recorded, so the lab answers a thresholds page whose bytes 2 through 361
  // are all zero.
  const auto thresholds = smartReceive(*sata, 0xB0, 0xD1).data();
  EXPECT_TRUE(std::all_of(thresholds.begin() + 2, thresholds.begin() + 362, [](std::byte b) {
    return b == std::byte{0};
  })) << "no thresholds were recorded";
  // The identify was not recorded either, yet it is still answered without a driver error.
  EXPECT_EQ(smartReceive(*sata, 0xEC, 0).driverError(), 0) << "identify composed";

  auto nvme = openDrive(**machine, 2);
  // The returned data starts 48 bytes into the output buffer, which is why every comparison skips
  // 48 bytes.
  const auto identify = nvmeQuery(*nvme, 50, 1, 1, 4096);
  ASSERT_TRUE(identify.result.has_value());
  EXPECT_TRUE(std::equal(nvmeIdentify.begin(), nvmeIdentify.end(), identify.out.begin() + 48));
  // The recorded 1024 bytes are padded with zeros up to the full 4096.
  EXPECT_TRUE(std::all_of(identify.out.begin() + 48 + 1024, identify.out.end(), [](std::byte b) {
    return b == std::byte{0};
  })) << "past what the map keeps";
  const auto health = nvmeQuery(*nvme, 50, 2, 2, 512);
  EXPECT_TRUE(std::equal(healthLog.begin(), healthLog.end(), health.out.begin() + 48));
}

// The same scenario file is parsed again here to learn which fixture and bus each drive was given.
TEST(LabDeviceData, FixtureScenarioAnswersWithTheRecordedBytes) {
  testing::TempFolder folder;
  auto machine = loadMachine(KEL_SOURCE_DIR "/src/lab/testdata/fixtures-scenario.json",
                             {.imageFolder = folder.path()});
  ASSERT_TRUE(machine.has_value()) << machine.error().message;
  std::ifstream file(KEL_SOURCE_DIR "/src/lab/testdata/fixtures-scenario.json");
  const json scenario = json::parse(file);
  ASSERT_EQ(scenario["drives"].size(), 16u) << "every fixture of the shared folder";
  for (const auto& drive : scenario["drives"]) {
    const std::string name = drive["recorded"]["fixture"];
    SCOPED_TRACE(name);
    // readFixture splits a fixture file into optional parts; NVMe fixtures carry an NVMe identify,
    // ATA ones an ATA identify and possibly SMART pages.
    const auto fixture = readFixture(*readBlockFile(kFixtures / name));
    ASSERT_TRUE(fixture.has_value());
    auto handle = openDrive(**machine, drive["number"]);
    if (drive["bus"] == "NVMe") {
      const auto identify = nvmeQuery(*handle, 50, 1, 1, 4096);
      EXPECT_TRUE(std::equal(fixture->nvmeIdentify->begin(), fixture->nvmeIdentify->end(),
                             identify.out.begin() + 48));
      continue;
    }
    EXPECT_EQ(smartReceive(*handle, 0xEC, 0).data(), *fixture->ataIdentify);
    // Thresholds are compared only when the fixture has SMART data, since a scenario can only give
    // thresholds together with their data.
    if (fixture->smartData) {
      EXPECT_EQ(smartReceive(*handle, 0xB0, 0xD0).data(), *fixture->smartData);
      EXPECT_EQ(smartReceive(*handle, 0xB0, 0xD1).data(), *fixture->smartThresholds);
    }
    const auto status = smartStatus(*handle);
    // The status output counts as exceeded only when byte 19 is 0xF4 and byte 20 is 0x2C; a
    // fixture without selfAssessmentFails must not show it.
    const bool exceeded = status.out[19] == std::byte{0xF4} && status.out[20] == std::byte{0x2C};
    EXPECT_EQ(exceeded, fixture->selfAssessmentFails.value_or(false));
  }
}

// The drive names both a single identify file and a whole fixture; relative names are resolved
// inside fixtureFolder.
TEST(LabDeviceData, ReadsRecordedFilesFromTheFixtureFolder) {
  const json scenario = {
      {"fixtureFolder", kFixtures.string()},
      {"drives", json::array({{{"number", 0},
                               {"bus", "SATA"},
                               {"size", 1 << 20},
                               {"recorded",
                                {{"identify", {{"file", "ata/StarDrive-SBFM61.2.bin"}}},
                                 {"fixture", "ata/Maxtor_6Y120P0.bin"}}}}})}};
  testing::TempFolder folder;
  auto machine = makeMachine(scenario, {.imageFolder = folder.path()});
  ASSERT_TRUE(machine.has_value()) << machine.error().message;
  auto handle = openDrive(**machine, 0);
  EXPECT_EQ(smartReceive(*handle, 0xEC, 0).data(),
            *readBlockFile(kFixtures / "ata/StarDrive-SBFM61.2.bin"))
      << "a block given by name wins over the fixture's";
  const auto maxtor = readFixture(*readBlockFile(kFixtures / "ata/Maxtor_6Y120P0.bin"));
  // Blocks not named separately still come from the fixture.
  EXPECT_EQ(smartReceive(*handle, 0xB0, 0xD0).data(), *maxtor->smartData);
}

// Every case is a SATA drive with one change, and each must stop makeMachine with an error that
// starts with the given message.
TEST(LabDeviceData, RefusesScenarioMistakes) {
  const json sata = {{"number", 1}, {"bus", "SATA"}, {"size", 1 << 20}};
  // update replaces top-level keys, so a case can swap "bus" as well as add objects.
  const auto with = [&sata](const json& extra) {
    json drive = sata;
    drive.update(extra);
    return drive;
  };
  struct Case {
    json drive;
    std::string message;
  };
  // Only the message prefix is checked, so the fixture case may carry the file error after it;
  // 1024 hex digits are 512 bytes, a valid size refused for another reason.
  const Case cases[] = {
      {with({{"nvme", json::object()}}), "drive 1: \"nvme\" is for drives on the NVMe bus"},
      {with({{"bus", "NVMe"}, {"ata", json::object()}}),
       "drive 1: \"ata\" is for drives that are not on the NVMe bus"},
      {with({{"bus", "USB"}, {"recorded", {{"identify", "00"}}}}),
       "drive 1: a USB drive's own answers come through its bridge, which the lab does not model "
       "yet"},
      {with({{"ata", {{"colour", "red"}}}}), "drive 1 ata: unknown key \"colour\""},
      {with({{"ata", {{"rpm", "fast"}}}}),
       "drive 1 ata: \"rpm\" must be \"ssd\" or a speed such as 7200"},
      {with({{"ata", {{"sataGen", 4}}}}), "drive 1 ata: \"sataGen\" must be from 1 to 3"},
      {with({{"ata", {{"wwn", "5000c5"}}}}), "drive 1 ata: \"wwn\" must be 16 hexadecimal digits"},
      {with({{"ata", {{"identifyWords", {{"256", 1}}}}}}),
       "drive 1 ata identifyWords: \"256\" is not a word number from 0 to 255"},
      {with({{"ata", {{"attributes", json::array({{{"current", 5}}})}}}}),
       "drive 1 ata attribute 1: \"id\" is needed"},
      {with({{"recorded", {{"smartData", "00"}}}}),
       "drive 1 recorded: identify, SMART pages and health log are 512 bytes each"},
      {with({{"recorded", {{"smartThresholds", std::string(1024, '0')}}}}),
       "drive 1 recorded: thresholds come with the SMART data they belong to"},
      {with({{"recorded", {{"healthLog", std::string(1024, '0')}}}}),
       "drive 1 recorded: only an NVMe drive has an NVMe identify or health log"},
      {with({{"bus", "NVMe"}, {"recorded", {{"identify", "00"}}}}),
       "drive 1 recorded: the NVMe identify must be 1024 to 4096 bytes"},
      {with({{"recorded", {{"identify", "0g"}}}}),
       "drive 1 recorded: \"identify\": 'g' is not a hexadecimal digit"},
      {with({{"recorded", {{"fixture", "ata/none.bin"}}}}),
       "drive 1 recorded: \"fixture\" ata/none.bin"},
  };
  testing::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drive.dump());
    const auto machine =
        makeMachine({{"drives", json::array({c.drive})}}, {.imageFolder = folder.path()});
    ASSERT_FALSE(machine.has_value());
    EXPECT_TRUE(machine.error().message.starts_with(c.message)) << machine.error().message;
  }
}

// identifyWords keys are decimal word numbers and values are numbers or hex strings; word n sits
// little-endian at byte 2n of the identify.
TEST(LabDeviceData, IdentifyWordsMakeSyntheticAnswers) {
  const json scenario = {
      {"drives", json::array({{{"number", 1},
                               {"bus", "SATA"},
                               {"size", 1 << 20},
                               {"ata", {{"identifyWords", {{"0", "0x8000"}, {"83", 0}}}}}}})}};
  testing::TempFolder folder;
  auto machine = makeMachine(scenario, {.imageFolder = folder.path()});
  ASSERT_TRUE(machine.has_value()) << machine.error().message;
  auto handle = openDrive(**machine, 1);
  const auto identify = smartReceive(*handle, 0xEC, 0).data();
  EXPECT_EQ(drives::le16(identify, 0), 0x8000) << "an ATAPI device";
  EXPECT_EQ(drives::le16(identify, 2 * 83), 0);
}

}  // namespace
}  // namespace kel::lab
