/*
 * Tests the drive record's JSON form and how it is read from script output. The cases cover key
 * order, nulls and empty lists, volume details, the health record's raw map, and how names,
 * numbers, nulls and wrong types are read.
 */
#include "drives/disk.h"

#include <gtest/gtest.h>

namespace kel::drives {
namespace {

TEST(DiskJson, KeysInRecordOrderWithNullsAndEmptyLists) {
  const char* expectedKeys[] = {
      "number", "model", "serial", "firmware", "size", "partitionStyle", "busType", "mediaType",
      "health", "opStatus", "isBoot", "isSystem", "isOffline", "logicalSector", "physicalSector",
      "temp", "tempMax", "wear", "powerOnHours", "readErrUnc", "readErrTotal", "writeErrUnc",
      "startStop", "volumes", "pciId", "pciLinkSpeed", "pciLinkWidth", "pciMaxSpeed",
      "pciMaxWidth", "brand", "brandSource", "controller", "controllerNote", "link", "nand",
      "generation", "genSource", "partMap", "standard", "features", "info", "dramless", "rated",
      "ataSec", "sinceIntake", "logs", "hidden", "saniCap", "intakeAt", "winSerial", "winModel",
      "uniqueId", "location", "devVendor", "devProduct", "devSerial", "trim", "formHint", "wwn",
      "smart", "usbId", "viaUsb", "bridge", "dockInfo", "lifeFrom", "usbService", "usbProduct",
      "dock", "usb", "layoutStatus", "layoutNote", "unresponsive", "firmwareIssue", "hostWrites",
      "hostReads", "hostIONote", "counterfeit", "counterfeitLevel", "removable", "deviceKind",
      "fakeRisk", "fakeReasons", "hostsWindows", "protected", "unlocked"};
  const auto json = toJson(Disk{});
  // Checking the count first makes a missing or extra key fail before the order loop can read past
  // the expected list.
  ASSERT_EQ(json.size(), std::size(expectedKeys));
  std::size_t index = 0;
  // ordered_json keeps insertion order, so items() must match the record order key by key.
  for (const auto& [key, value] : json.items()) {
    EXPECT_EQ(key, expectedKeys[index++]);
  }
  for (const char* list : {"volumes", "features", "info", "counterfeit", "fakeReasons"}) {
    SCOPED_TRACE(list);
    EXPECT_TRUE(json[list].is_array());
    EXPECT_TRUE(json[list].empty());
  }
  for (const char* absent : {"temp", "wear", "powerOnHours", "readErrUnc", "startStop", "smart",
                             "nand", "trim", "dramless"}) {
    SCOPED_TRACE(absent);
    EXPECT_TRUE(json[absent].is_null());
  }
}

TEST(DiskJson, VolumeLeavesBitLockerOutWhenAbsentAndFreeNullWithoutVolume) {
  Disk disk;
  // A partition with no letter, file system or free value has no volume, so free must be null; 16
  // << 20 is 16 MiB at a 1 MiB offset.
  disk.volumes.push_back(Volume{.letter = "", .type = "Reserved", .size = 16 << 20, .offset = 1 << 20});
  disk.volumes.push_back(Volume{.letter = "E", .type = "Basic", .fs = "NTFS", .free = 5,
                                .bitlocker = BitLockerState{1, 0, 1, 100}});
  const auto json = toJson(disk);
  const auto& reserved = json["volumes"][0];
  EXPECT_FALSE(reserved.contains("bitlocker"));
  EXPECT_TRUE(reserved["free"].is_null());
  const auto& data = json["volumes"][1];
  EXPECT_EQ(data["free"], 5);
  EXPECT_EQ(data["bitlocker"]["percent"], 100);
  // bitlocker is written before letter, so it is the volume's first key.
  EXPECT_EQ(data.begin().key(), "bitlocker");
}

TEST(DiskJson, HealthRecordOmitsEmptyRawAndKeepsEmptyLists) {
  Disk disk;
  disk.smart = health::SmartInfo{};
  disk.smart->error = "Could not open drive: Access is denied.";
  auto json = toJson(disk);
  EXPECT_TRUE(json["smart"]["reasons"].is_array());
  EXPECT_TRUE(json["smart"]["attrs"].is_array());
  // An empty raw map is left out of the health record, while its lists stay present as [].
  EXPECT_FALSE(json["smart"].contains("raw"));
  disk.smart->raw["path"] = "direct SATA (SMART_RCV_DRIVE_DATA)";
  json = toJson(disk);
  EXPECT_EQ(json["smart"]["raw"]["path"], "direct SATA (SMART_RCV_DRIVE_DATA)");
}

TEST(DiskFromScript, NamesNumbersNullsAndWrongTypes) {
  // busType and partitionStyle arrive as numbers and must become decimal text. The null health and
  // temp stay at their defaults, and the unknown key is ignored.
  const auto disk = diskFromScript(nlohmann::json::parse(R"({
      "number": 2, "model": "X", "size": 1000, "busType": 17, "mediaType": "SSD",
      "partitionStyle": 2, "health": null, "temp": null, "wear": 3, "volumes": [],
      "removable": true, "somethingNew": "ignored"})"));
  ASSERT_TRUE(disk) << disk.error().message;
  EXPECT_EQ(disk->number, 2);
  EXPECT_EQ(disk->busType, "17");
  EXPECT_EQ(disk->partitionStyle, "2");
  EXPECT_EQ(disk->health, "");
  EXPECT_FALSE(disk->temp.has_value());
  EXPECT_EQ(disk->wear, 3);
  EXPECT_TRUE(disk->removable);

  // Each case pairs an input with its exact expected message, including the drive number and key.
  // The last case has no number because it is not an object.
  struct Case {
    const char* json;
    const char* error;
  } errors[] = {
      {R"({"number": 1, "size": "big"})", "drive 1: \"size\" is not a whole number"},
      {R"({"number": 1, "volumes": {}})", "drive 1: \"volumes\" is not a list"},
      {R"({"number": 3, "volumes": [{"offset": "x"}]})",
       "drive 3, a volume: \"offset\" is not a whole number"},
      {R"([1])", "a drive entry is not a JSON object"},
  };
  for (const auto& c : errors) {
    SCOPED_TRACE(c.json);
    const auto failed = diskFromScript(nlohmann::json::parse(c.json));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, c.error);
  }
}

}  // namespace
}  // namespace kel::drives
