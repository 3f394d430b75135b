/*
 * Checks parseDriveList against script output shaped like the real thing: blank or null output, a
 * single object, a list, and malformed input.
 */
#include "drives/list_disks.h"

#include <gtest/gtest.h>

namespace kel::drives {
namespace {

// The serial ends in dots, partitionStyle is the text "Unknown", busType is empty and the record
// has no logical sector. Each of these exercises a different normalisation rule.
constexpr const char* kOneDrive =
    R"({"number":0,"model":"WDC WD20EZRZ-00Z5HB0","serial":"WD-WCC4M1234567..","size":2000398934016,)"
    R"("partitionStyle":"Unknown","busType":"","mediaType":3,"health":"Healthy",)"
    R"("volumes":[{"letter":"E","type":"Basic","fs":"NTFS","size":2000397795328,"free":1,)"
    R"("offset":1048576,"partNumber":1,"isBoot":false,"isSystem":false,"isActive":false,"bitlocker":null}]})";

TEST(ParseDriveList, EmptyAndNullAreNoDrives) {
  for (const char* output : {"", "  \r\n", "null", "null\r\n"}) {
    SCOPED_TRACE(output);
    const auto disks = parseDriveList(output);
    ASSERT_TRUE(disks) << disks.error().message;
    EXPECT_TRUE(disks->empty());
  }
}

TEST(ParseDriveList, OneObjectIsOneDriveAndRecordsAreNormalised) {
  const auto disks = parseDriveList(std::string(kOneDrive) + "\r\n");
  ASSERT_TRUE(disks) << disks.error().message;
  ASSERT_EQ(disks->size(), 1u);
  const Disk& disk = disks->front();
  // Trailing dots are stripped from serial. winSerial keeps them because it was filled before the
  // stripping.
  EXPECT_EQ(disk.serial, "WD-WCC4M1234567");
  EXPECT_EQ(disk.winSerial, "WD-WCC4M1234567..");
  // mapEnum passes "Unknown" through unchanged, since it is not a table key, and normalize then
  // turns it into "RAW".
  EXPECT_EQ(disk.partitionStyle, "RAW");
  // An empty bus type maps to "Unknown".
  EXPECT_EQ(disk.busType, "Unknown");
  EXPECT_EQ(disk.mediaType, "HDD");
  EXPECT_EQ(disk.logicalSector, 512);
  ASSERT_EQ(disk.volumes.size(), 1u);
  EXPECT_EQ(disk.volumes[0].letter, "E");
}

TEST(ParseDriveList, ListKeepsTheScriptsOrder) {
  // "NVMe" is not a key in the bus-type table, so it passes through as it is, while the code 7
  // maps to "USB".
  const auto disks = parseDriveList(R"([{"number":0,"busType":"NVMe"},{"number":3,"busType":7}])");
  ASSERT_TRUE(disks) << disks.error().message;
  ASSERT_EQ(disks->size(), 2u);
  EXPECT_EQ((*disks)[0].busType, "NVMe");
  EXPECT_EQ((*disks)[1].number, 3);
  EXPECT_EQ((*disks)[1].busType, "USB");
}

TEST(ParseDriveList, DecodingErrors) {
  struct Case {
    const char* output;
    const char* error;
  } cases[] = {
      // A single object's decoding error is returned as it is.
      {R"({"number":1,"size":"x"})", "drive 1: \"size\" is not a whole number"},
      {R"({"number":1,)", "the output is not valid JSON"},
      {R"([{"number":1,"size":"x"}])", "could not read drive list: drive 1: \"size\" is not a whole number"},
      {"[{", "could not read drive list: the output is not valid JSON"},
      {"WARNING: something", "could not read drive list: the output is not valid JSON"},
      {"42", "could not read drive list: the output is not a list of drives"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const auto disks = parseDriveList(c.output);
    ASSERT_FALSE(disks);
    EXPECT_EQ(disks.error().message, c.error);
  }
}

}  // namespace
}  // namespace kel::drives
