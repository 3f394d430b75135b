// The drive-list stand-in: what the PowerShell script prints on a small lab
// machine, in each form a fault can ask for.

#include <gtest/gtest.h>

#include "lab/machine.h"
#include "testing/temp_folder.h"

namespace kel::lab {
namespace {

using nlohmann::json;

// The markers by which the lab knows the drive-list script.
const std::string kScript =
    "Get-Disk; Get-PhysicalDisk; Get-StorageReliabilityCounter; Win32_DiskDrive; ConvertTo-Json";

// Three drives are listed out of number order (2, 0, 1) so sorting can be checked, and SystemDrive
// is D: rather than C:. Drive 2 sits behind an interface node under its USB device, drive 0 has a
// PCI parent, and drive 1 has no partitions.
json smallScenario() {
  return json::parse(R"({
    "environment": {"SystemDrive": "D:"},
    "drives": [
      {"number": 2, "bus": "USB", "model": "Realtek RTL9210 NVME SCSI Disk Device ", "serial": " 0123",
       "size": 1048576000, "partitionStyle": "GPT",
       "partitions": [{"type": "Basic", "offset": 1048576, "size": 104857600, "letter": "e", "fs": "exFAT",
                       "label": "DATA", "free": 1000}],
       "parents": [
         {"instanceId": "UASPSTOR\\SCSI&VEN_REALTEK\\8&1", "description": "UAS adapter"},
         {"instanceId": "USB\\VID_0BDA&PID_9210\\0123", "service": "UASPStor", "busReportedDesc": " RTL9210 "},
         {"instanceId": "USB\\ROOT_HUB30\\4&1", "hub": true}
       ]},
      {"number": 0, "bus": "NVMe", "mediaType": "SSD", "model": "Lab NVMe", "serial": "0025_38B5.",
       "size": 1048576000, "isBoot": true, "isSystem": true,
       "reliability": {"temp": 40, "powerOnHours": 12},
       "partitions": [
         {"type": "System", "offset": 1048576, "size": 104857600, "fs": "FAT32", "isSystem": true},
         {"type": "Basic", "offset": 105906176, "size": 524288000, "letter": "D", "fs": "NTFS", "isBoot": true,
          "bitlocker": {"protection": 1, "lock": 0, "conversion": 1, "percent": 100}}
       ],
       "parents": [{"instanceId": "PCI\\VEN_144D&DEV_A80A\\4&2", "linkSpeed": 4, "linkWidth": 4,
                    "maxSpeed": 4, "maxWidth": 2}]},
      {"number": 1, "bus": "SATA", "model": "Blank", "serial": "B1", "size": 1048576000}
    ]
  })");
}

// Each test gets its own temporary folder, so image files are never shared between tests.
class LabDriveList : public ::testing::Test {
 protected:
  // Records a failure with the build error's message and returns null when the machine cannot be
  // made; callers ASSERT_TRUE on the result before using it.
  std::unique_ptr<Machine> make(const json& scenario) {
    auto machine = makeMachine(scenario, {.imageFolder = m_folder.path()});
    EXPECT_TRUE(machine.has_value()) << (machine ? "" : machine.error().message);
    return machine ? std::move(*machine) : nullptr;
  }
  // Uses the exact arguments the lab recognizes for this script; other flags are refused, as a
  // later test shows.
  static platform::Finished list(Machine& machine) {
    auto platform = machine.platform();
    auto finished =
        platform.processes.run({.program = "powershell.exe",
                                .args = {"-NoProfile", "-NonInteractive", "-ExecutionPolicy",
                                         "Bypass", "-Command", kScript}});
    EXPECT_TRUE(finished.has_value());
    // A failed run yields a default Finished, so the caller's checks fail instead of reading an
    // empty optional.
    return finished ? *finished : platform::Finished{};
  }

  testing::TempFolder m_folder;
};

TEST_F(LabDriveList, PrintsTheScriptsKeysInOrderForEachDrive) {
  auto machine = make(smallScenario());
  ASSERT_TRUE(machine);
  const auto finished = list(*machine);
  EXPECT_EQ(finished.exitCode, 0);
  // The output must end "]\r\n", and its only newline must be the last character: one compressed
  // line.
  ASSERT_TRUE(finished.output.ends_with("]\r\n"));
  EXPECT_EQ(finished.output.find('\n'), finished.output.size() - 1) << "one compressed line";

  // Parsed as ordered JSON, because the key-order checks below need the printed order kept.
  const auto drives = nlohmann::ordered_json::parse(finished.output);
  ASSERT_EQ(drives.size(), 3u);
  // Output is sorted by number even though the scenario lists drive 2 first.
  EXPECT_EQ(drives[0]["number"], 0);
  EXPECT_EQ(drives[1]["number"], 1);
  EXPECT_EQ(drives[2]["number"], 2);

  const std::vector<std::string> driveKeys = {
      "number",       "model",       "winModel",   "serial",        "winSerial",
      "firmware",     "uniqueId",    "location",   "size",          "partitionStyle",
      "busType",      "mediaType",   "health",     "opStatus",      "hostsWindows",
      "isBoot",       "isSystem",    "isOffline",  "logicalSector", "physicalSector",
      "temp",         "tempMax",     "wear",       "powerOnHours",  "readErrUnc",
      "readErrTotal", "writeErrUnc", "startStop",  "volumes",       "removable",
      "usbId",        "usbService",  "usbProduct", "pciId",         "pciLinkSpeed",
      "pciLinkWidth", "pciMaxSpeed", "pciMaxWidth"};
  const std::vector<std::string> volumeKeys = {"bitlocker",  "letter", "type",     "fs",
                                               "label",      "size",   "free",     "offset",
                                               "partNumber", "isBoot", "isSystem", "isActive"};
  // Every drive is checked, including the blank one whose volume list is empty, so the inner loop
  // simply runs zero times.
  for (const auto& drive : drives) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : drive.items()) keys.push_back(key);
    EXPECT_EQ(keys, driveKeys);
    ASSERT_TRUE(drive["volumes"].is_array());
    for (const auto& volume : drive["volumes"]) {
      std::vector<std::string> names;
      for (const auto& [key, value] : volume.items()) names.push_back(key);
      EXPECT_EQ(names, volumeKeys);
    }
  }

  // Health "Healthy" and opStatus "Online" are not in the scenario, so these check the values the
  // lab fills in.
  const auto& system = drives[0];
  EXPECT_EQ(system["busType"], "NVMe");
  EXPECT_EQ(system["mediaType"], "SSD");
  EXPECT_EQ(system["partitionStyle"], "GPT");
  EXPECT_EQ(system["health"], "Healthy");
  EXPECT_EQ(system["opStatus"], "Online");
  EXPECT_EQ(system["hostsWindows"], true) << "D: is SystemDrive here";
  EXPECT_EQ(system["temp"], 40);
  // The scenario's reliability block gives only temp and powerOnHours, so tempMax must be null.
  EXPECT_TRUE(system["tempMax"].is_null());
  EXPECT_EQ(system["pciId"], "PCI\\VEN_144D&DEV_A80A\\4&2");
  EXPECT_EQ(system["pciLinkSpeed"], 4);
  EXPECT_EQ(system["pciMaxWidth"], 2);
  // A PCI parent means the USB fields stay empty.
  EXPECT_EQ(system["usbId"], "");
  // The system partition has no letter in the scenario, so it prints an empty string.
  EXPECT_EQ(system["volumes"][0]["letter"], "");
  EXPECT_EQ(system["volumes"][1]["bitlocker"]["percent"], 100);
  EXPECT_EQ(system["volumes"][1]["offset"], 105906176);
  // partNumber is not given in the scenario, yet the second partition is expected to report 2.
  EXPECT_EQ(system["volumes"][1]["partNumber"], 2);

  // This drive has no partitionStyle in the scenario, yet RAW is expected.
  const auto& blank = drives[1];
  EXPECT_EQ(blank["volumes"], json::array());
  EXPECT_EQ(blank["partitionStyle"], "RAW");
  EXPECT_EQ(blank["hostsWindows"], false);

  const auto& usb = drives[2];
  EXPECT_EQ(usb["model"], "Realtek RTL9210 NVME SCSI Disk Device ");
  EXPECT_EQ(usb["winModel"], "Realtek RTL9210 NVME SCSI Disk Device");
  EXPECT_EQ(usb["winSerial"], "0123");
  // The parent is the interface node, so the grandparent's instance ID is expected.
  EXPECT_EQ(usb["usbId"], "USB\\VID_0BDA&PID_9210\\0123")
      << "the grandparent, as the parent is no USB device";
  EXPECT_EQ(usb["usbService"], "UASPStor");
  // The bus-reported description " RTL9210 " is expected trimmed.
  EXPECT_EQ(usb["usbProduct"], "RTL9210");
  EXPECT_EQ(usb["pciId"], "");
  EXPECT_TRUE(usb["pciLinkSpeed"].is_null());
  // The scenario's lower-case "e" is expected upper-cased.
  EXPECT_EQ(usb["volumes"][0]["letter"], "E");
  EXPECT_EQ(usb["volumes"][0]["free"], 1000);

  // Each recognized tool run is written to the machine's journal under this entry.
  const auto journal = machine->journal();
  EXPECT_NE(std::find(journal.begin(), journal.end(), "tool powershell drive-list"), journal.end());
}

// One fault rule per case asks the powershell tool for an output form; each case builds a fresh
// machine so only that rule applies.
TEST_F(LabDriveList, AnswersInTheFormAFaultAsksFor) {
  struct Case {
    std::string form;
    std::string check;
  };
  const Case cases[] = {{"nothing", "empty"},
                        {"null", "null"},
                        {"single", "object"},
                        {"invalid", "invalid"},
                        {"numericEnums", "numbers"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    auto scenario = smallScenario();
    scenario["faults"] =
        json::array({{{"tool", "powershell"}, {"action", "output"}, {"form", c.form}}});
    auto machine = make(scenario);
    ASSERT_TRUE(machine);
    const auto output = list(*machine).output;
    // Parsed without exceptions, so the cut-off output yields a discarded value rather than
    // throwing.
    const auto parsed = json::parse(output, nullptr, false);
    if (c.check == "empty") {
      EXPECT_EQ(output, "");
    } else if (c.check == "null") {
      EXPECT_EQ(output, "null\r\n");
    } else if (c.check == "object") {
      ASSERT_TRUE(parsed.is_object());
      // Drive 0 is expected because it comes first after sorting.
      EXPECT_EQ(parsed["number"], 0);
    } else if (c.check == "invalid") {
      EXPECT_TRUE(parsed.is_discarded());
      // The invalid form still begins like normal output; only its end is missing.
      EXPECT_TRUE(output.starts_with("[{\"number\":0"));
    } else {
      ASSERT_TRUE(parsed.is_array());
      // The numbers expected when enums are printed as numbers instead of names.
      EXPECT_EQ(parsed[0]["busType"], 17);
      EXPECT_EQ(parsed[0]["mediaType"], 4);
      EXPECT_EQ(parsed[0]["health"], 0);
      EXPECT_EQ(parsed[0]["partitionStyle"], 2);
      EXPECT_EQ(parsed[1]["partitionStyle"], 0);
      EXPECT_EQ(parsed[2]["busType"], 7);
    }
  }
}

// Each rule counts its own matching calls: "gone" has nth 1 and fires on the first run. On the
// second run "gone" has seen 2, so it stays quiet and "broken" (nth 2) fires. A third run matches
// neither.
TEST_F(LabDriveList, FailsLikeAMissingOrBrokenPowerShellWhenAsked) {
  auto scenario = smallScenario();
  scenario["faults"] = json::array({
      {{"name", "gone"}, {"tool", "powershell"}, {"nth", 1}, {"action", "fail"}, {"error", 2}},
      {{"name", "broken"},
       {"tool", "powershell"},
       {"nth", 2},
       {"action", "exit"},
       {"exitCode", 1},
       {"output", "Get-Disk : Access denied"}},
  });
  auto machine = make(scenario);
  ASSERT_TRUE(machine);
  auto platform = machine->platform();
  const platform::Launch launch{
      .program = "powershell.exe",
      .args = {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command", kScript}};

  // A fail action turns the run itself into an error, carrying the Win32 code and its system
  // message.
  const auto missing = platform.processes.run(launch);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().code, 2u);
  EXPECT_EQ(missing.error().message, "The system cannot find the file specified.");

  // An exit action yields a finished process with the rule's exit code and output text.
  const auto broken = platform.processes.run(launch);
  ASSERT_TRUE(broken.has_value());
  EXPECT_EQ(broken->exitCode, 1);
  EXPECT_EQ(broken->output, "Get-Disk : Access denied");

  EXPECT_EQ(platform.processes.run(launch)->exitCode, 0) << "both rules were for one call each";
}

// Wrong flags or an unknown script give exit code 1 and a message starting "lab: "; mergeErrors is
// set so that message is in the output.
TEST_F(LabDriveList, RefusesOtherArgumentsAndUnknownScripts) {
  auto machine = make(smallScenario());
  ASSERT_TRUE(machine);
  auto platform = machine->platform();
  const std::vector<std::vector<std::string>> wrong = {
      {"-NoProfile", "-Command", kScript},
      {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Unrestricted", "-Command", kScript},
      {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command", "Get-Printer"},
  };
  for (const auto& args : wrong) {
    SCOPED_TRACE(args.back());
    const auto finished =
        platform.processes.run({.program = "powershell.exe", .args = args, .mergeErrors = true});
    ASSERT_TRUE(finished.has_value());
    EXPECT_EQ(finished->exitCode, 1);
    EXPECT_TRUE(finished->output.starts_with("lab: ")) << finished->output;
  }
}

}  // namespace
}  // namespace kel::lab
