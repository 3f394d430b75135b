/*
 * Pins normalize.h's tidying with table-driven cases. It covers mapEnum against each enumeration
 * table, the serial's dot trimming, and normalize on a whole record, including Windows texts the
 * script already delivered.
 */
#include "drives/normalize.h"

#include <gtest/gtest.h>

namespace kel::drives {
namespace {

// Covers the three outcomes of mapEnum: a numeric key named after trimming (" 7 " becomes "7", so
// USB), a text that is no key returned as it stands ("42" stays "42"), and blank or all-space text
// giving "Unknown".
TEST(MapEnum, NumbersNamesAndBlanks) {
  struct Case {
    const char* text;
    const EnumTable& table;
    const char* expected;
  } cases[] = {
      {"17", busTypeNames(), "NVMe"},
      {" 7 ", busTypeNames(), "USB"},
      {"NVMe", busTypeNames(), "NVMe"},
      {"", busTypeNames(), "Unknown"},
      {"   ", busTypeNames(), "Unknown"},
      {"4", mediaTypeNames(), "SSD"},
      {"Unspecified", mediaTypeNames(), "Unspecified"},
      {"5", healthNames(), "Unknown"},
      {"2", partitionStyleNames(), "GPT"},
      {"42", partitionStyleNames(), "42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(mapEnum(c.text, c.table), c.expected);
  }
}

// Dots go before spaces. In "ABC.. " the trailing space shields the dots, so only the space is
// trimmed, while "...." loses everything.
TEST(Normalize, SerialLosesTrailingDotsBeforeSpacesAreTrimmed) {
  struct Case {
    const char* serial;
    const char* expected;
  } cases[] = {
      {"0025_38B1_81B0_0F5B.", "0025_38B1_81B0_0F5B"},
      {"ABC...", "ABC"},
      {"  ABC  ", "ABC"},
      {"ABC.. ", "ABC.."},
      {"....", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    Disk disk;
    disk.serial = c.serial;
    normalize(disk);
    EXPECT_EQ(disk.serial, c.expected);
  }
}

// Empty Windows texts take the trimmed model and serial, dots included, and a logical sector of 0
// becomes 512.
TEST(Normalize, KeepsWindowsTextsAndNamesEnumerations) {
  Disk disk;
  disk.model = "  Samsung SSD 980 PRO 1TB ";
  disk.serial = "0025_38B1. ";
  disk.firmware = " 5B2QGXA7 ";
  disk.busType = "17";
  disk.mediaType = "4";
  disk.health = "";
  disk.partitionStyle = "Unknown";
  disk.logicalSector = 0;
  normalize(disk);

  EXPECT_EQ(disk.winModel, "Samsung SSD 980 PRO 1TB");
  EXPECT_EQ(disk.winSerial, "0025_38B1.");
  EXPECT_EQ(disk.model, "Samsung SSD 980 PRO 1TB");
  EXPECT_EQ(disk.serial, "0025_38B1.");
  EXPECT_EQ(disk.firmware, "5B2QGXA7");
  EXPECT_EQ(disk.busType, "NVMe");
  EXPECT_EQ(disk.mediaType, "SSD");
  EXPECT_EQ(disk.health, "Unknown");
  EXPECT_EQ(disk.partitionStyle, "RAW");
  EXPECT_EQ(disk.logicalSector, 512);
}

// Windows texts already filled stay as they are, while "0" is still named RAW and a real sector
// size is kept.
TEST(Normalize, WindowsTextsFromTheScriptAreNotReplaced) {
  Disk disk;
  disk.model = "Model A";
  disk.winModel = "Model B";
  disk.serial = "S1";
  disk.winSerial = "S2";
  disk.partitionStyle = "0";
  disk.logicalSector = 4096;
  normalize(disk);
  EXPECT_EQ(disk.winModel, "Model B");
  EXPECT_EQ(disk.winSerial, "S2");
  EXPECT_EQ(disk.partitionStyle, "RAW");
  EXPECT_EQ(disk.logicalSector, 4096);
}

}  // namespace
}  // namespace kel::drives
