// Drive images: sparse, reused when they fit, and carrying the scenario's
// partition table as sfdisk itself reads it back.

#include "lab/partition_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "lab/child_process.h"
#include "lab/machine.h"
#include "testing/temp_folder.h"

namespace kel::lab {
namespace {

using nlohmann::json;

// Equals gptDrive's size. st_size is compared against it to show the image spans the whole drive
// while staying sparse.
constexpr std::uint64_t kTwoTerabytes = 2000398934016;

// Four GPT partitions in Windows' usual order. Offsets and sizes are bytes and all multiples of
// 512; for example, 1048576 is sector 2048.
json gptDrive() {
  return json::parse(R"({"number": 0, "serial": "G0", "image": "gpt.img", "size": 2000398934016,
    "partitions": [
      {"type": "System", "offset": 1048576, "size": 104857600, "fs": "FAT32"},
      {"type": "Reserved", "offset": 105906176, "size": 16777216},
      {"type": "Basic", "offset": 122683392, "size": 1073741824, "letter": "C", "fs": "NTFS", "label": "Windows"},
      {"type": "Recovery", "offset": 1196425216, "size": 786432000, "fs": "NTFS"}
    ]})");
}

// The first partition is active and the second is FAT32 XINT13, to check the bootable flag and the
// "c" type code after a read-back.
json mbrDrive() {
  return json::parse(R"({"number": 1, "serial": "M1", "image": "mbr.img", "size": 1073741824,
    "partitionStyle": "MBR",
    "partitions": [
      {"type": "IFS", "offset": 1048576, "size": 536870912, "fs": "NTFS", "isActive": true},
      {"type": "FAT32 XINT13", "offset": 537919488, "size": 268435456, "fs": "FAT32"}
    ]})");
}

// Returns a null json when sfdisk fails, so the caller's is_object assertion fails instead of
// parsing empty output.
json readTable(const std::filesystem::path& image) {
  auto run = runTool({"sfdisk", "--json", image.string()}, "");
  EXPECT_TRUE(run.has_value());
  if (!run || run->exitCode != 0) return json();
  return json::parse(run->output)["partitiontable"];
}

class LabImages : public ::testing::Test {
 protected:
  // Images go into the test's temporary folder, which lets a later make in the same test find and
  // reuse them. On failure the error message is reported and null is returned.
  std::unique_ptr<Machine> make(const json& drives) {
    auto machine = makeMachine({{"drives", drives}}, {.imageFolder = m_folder.path()});
    EXPECT_TRUE(machine.has_value()) << (machine ? "" : machine.error().message);
    return machine ? std::move(*machine) : nullptr;
  }
  testing::TempFolder m_folder;
};

TEST_F(LabImages, SfdiskReadsBackTheScenariosPartitions) {
  ASSERT_TRUE(make(json::array({gptDrive(), mbrDrive()})));

  const auto gpt = readTable(m_folder.path() / "gpt.img");
  ASSERT_TRUE(gpt.is_object());
  EXPECT_EQ(gpt["label"], "gpt");
  EXPECT_EQ(gpt["sectorsize"], 512);
  struct Expected {
    std::uint64_t start, size;
    std::string type;
  };
  // Each value is the byte figure divided by 512. For example, offset 105906176 becomes 206848,
  // and size 16777216 becomes 32768.
  const Expected gptParts[] = {{2048, 204800, "C12A7328-F81F-11D2-BA4B-00A0C93EC93B"},
                               {206848, 32768, "E3C9E316-0B5C-4DB8-817D-F92DF00215AE"},
                               {239616, 2097152, "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7"},
                               {2336768, 1536000, "DE94BBA4-06D1-4D40-A16A-BFD50179D6AC"}};
  ASSERT_EQ(gpt["partitions"].size(), std::size(gptParts));
  for (std::size_t i = 0; i < std::size(gptParts); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gpt["partitions"][i]["start"], gptParts[i].start);
    EXPECT_EQ(gpt["partitions"][i]["size"], gptParts[i].size);
    EXPECT_EQ(gpt["partitions"][i]["type"], gptParts[i].type);
  }
  // Only the Basic partition has a label, so only its entry is checked for a name.
  EXPECT_EQ(gpt["partitions"][2]["name"], "Windows");

  const auto mbr = readTable(m_folder.path() / "mbr.img");
  ASSERT_TRUE(mbr.is_object());
  EXPECT_EQ(mbr["label"], "dos");
  ASSERT_EQ(mbr["partitions"].size(), 2u);
  EXPECT_EQ(mbr["partitions"][0]["start"], 2048);
  // IFS maps to 0x07, reported as "7", and FAT32 XINT13 maps to 0x0C, reported as "c".
  EXPECT_EQ(mbr["partitions"][0]["type"], "7");
  EXPECT_EQ(mbr["partitions"][0]["bootable"], true);
  EXPECT_EQ(mbr["partitions"][1]["type"], "c");
  EXPECT_FALSE(mbr["partitions"][1].contains("bootable"));
}

TEST_F(LabImages, ALargeDriveCostsOnlyTheBlocksWritten) {
  ASSERT_TRUE(make(json::array({gptDrive()})));
  struct stat status {};
  ASSERT_EQ(::stat((m_folder.path() / "gpt.img").c_str(), &status), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(status.st_size), kTwoTerabytes);
  // st_blocks counts 512-byte units. Under 4 MiB allocated on a 2 TB image means only the table's
  // sectors were written.
  EXPECT_LT(static_cast<std::uint64_t>(status.st_blocks) * 512, 4u * 1024 * 1024);
}

TEST_F(LabImages, ReusesAnImageOfTheRightSizeAndRemakesOthers) {
  {
    auto machine = make(json::array({mbrDrive()}));
    ASSERT_TRUE(machine);
    // Opened for reading and writing. The mark lands at byte 1048576, the start of the first
    // partition, and the machine is dropped at the end of the scope before the image is opened
    // again.
    auto handle = machine->platform().devices.open("\\\\.\\PhysicalDrive1", {.access = 0xC0000000});
    ASSERT_TRUE(handle.has_value());
    std::vector<std::byte> mark(512, std::byte{0x77});
    ASSERT_TRUE((*handle)->seek(1048576).has_value());
    ASSERT_TRUE((*handle)->write(mark).has_value());
  }
  const auto readMark = [this](Machine& machine) {
    auto handle = machine.platform().devices.open("\\\\.\\PhysicalDrive1", {.access = 0x80000000});
    std::vector<std::byte> back(512);
    EXPECT_TRUE((*handle)->seek(1048576).has_value());
    EXPECT_TRUE((*handle)->read(back).has_value());
    return back[0];
  };
  // Same spec, so same image size: the existing file must be kept along with the mark.
  auto again = make(json::array({mbrDrive()}));
  ASSERT_TRUE(again);
  EXPECT_EQ(readMark(*again), std::byte{0x77}) << "the image was kept";

  auto grown = mbrDrive();
  // A different size forces the image to be remade, so the mark is gone and the partition table is
  // written afresh.
  grown["size"] = 2147483648;
  auto remade = make(json::array({grown}));
  ASSERT_TRUE(remade);
  EXPECT_EQ(readMark(*remade), std::byte{0}) << "an image of another size starts afresh";
  EXPECT_EQ(readTable(m_folder.path() / "mbr.img")["partitions"].size(), 2u);
}

TEST(LabPartitionTable, RefusesLayoutsItCannotWrite) {
  // The expected message shows this style is treated as MBR. The partition's number is left at 0,
  // which the message names.
  DriveSpec drive{.number = 4, .size = 1073741824, .partitionStyle = 1};
  drive.partitions.push_back({.type = "Reserved", .offset = 1048576, .size = 1048576});
  const auto script = sfdiskScript(drive);
  ASSERT_FALSE(script.has_value());
  EXPECT_EQ(script.error().message, "drive 4 partition 0: type \"Reserved\" exists on GPT only");

  // An unknown type name is refused under style 2 as well.
  drive.partitions.front().type = "Sideways";
  drive.partitionStyle = 2;
  EXPECT_FALSE(sfdiskScript(drive).has_value());
}

}  // namespace
}  // namespace kel::lab
