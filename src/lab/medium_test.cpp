// The medium's description and its rules: what a scenario may say, which reads
// meet an unreadable range, and how long a read takes.

#include <gtest/gtest.h>

#include <fstream>

#include "lab/machine.h"
#include "lab/medium.h"
#include "lab/scenario.h"

namespace kel::lab {
namespace {

using nlohmann::json;
using std::chrono::nanoseconds;

constexpr std::uint64_t kMiB = 1024 * 1024;
// The default drive size, 67,108,864 bytes; the error cases use it as the first offset past the
// drive's end and as a repeatEvery that is not below the size.
constexpr std::uint64_t kDriveSize = 64 * kMiB;

// Wraps a medium description in a drive numbered 1, which is why every message below starts with
// "drive 1"; pass a larger size when offsets must reach far into the drive.
Result<DriveSpec> driveWith(const json& medium, std::uint64_t size = kDriveSize) {
  return parseDrive({{"number", 1}, {"size", size}, {"medium", medium}}, "LAB-PC", ".");
}

TEST(LabMedium, ReadsEveryKeyWithLargeOffsetsAsNumbersOrHexadecimalTexts) {
  // About 2 TB, large enough that the hexadecimal bad-range offset, 1,001,176,662,016, and the
  // other large offsets lie inside the drive and pass the range check.
  const std::uint64_t terabytes = 2000398934016;
  const auto drive = driveWith(
      {{"badRanges",
        {{{"offset", "0xE91AC78000"}, {"length", 4096}}, {{"offset", 157298688}, {"length", 512}}}},
       {"speed",
        {{"outerMBps", 210},
         {"innerMBps", 95.5},
         {"usbLimitMBps", 35},
         {"accessMs", 12},
         {"slowZones", {{{"offset", "0x8C00000"}, {"length", 33554432}, {"MBps", 25}}}}}},
       {"repeatEvery", "0x200000000"},
       {"oldData", true},
       {"stopsAfterBytes", 1048576},
       {"unplugAfterBytes", "0x40000000"}},
      terabytes);
  ASSERT_TRUE(drive.has_value()) << drive.error().message;
  const MediumSpec& medium = drive->medium;
  ASSERT_EQ(medium.badRanges.size(), 2u);
  // The text "0xE91AC78000" is read as a 64-bit byte offset, since its value needs more than 32
  // bits.
  EXPECT_EQ(medium.badRanges[0].offset, 1001176662016u);
  EXPECT_EQ(medium.badRanges[1].length, 512u);
  ASSERT_TRUE(medium.speed.has_value());
  EXPECT_EQ(medium.speed->outerMBps, 210);
  EXPECT_EQ(medium.speed->innerMBps, 95.5);
  EXPECT_EQ(medium.speed->usbLimitMBps, 35);
  EXPECT_EQ(medium.speed->accessMs, 12);
  ASSERT_EQ(medium.speed->slowZones.size(), 1u);
  EXPECT_EQ(medium.speed->slowZones[0].range.offset, 0x8C00000u);
  EXPECT_EQ(medium.speed->slowZones[0].mbps, 25);
  EXPECT_EQ(medium.repeatEvery, 0x200000000u);
  EXPECT_TRUE(medium.oldData);
  EXPECT_EQ(medium.stopsAfterBytes, 1048576u);
  EXPECT_EQ(medium.unplugAfterBytes, 0x40000000u);
  EXPECT_TRUE(medium.shapesReads());

  // With only outerMBps given, the inner rate takes the same value, so the rate stays the same
  // across the drive.
  const auto flat = driveWith({{"speed", {{"outerMBps", 530}}}});
  ASSERT_TRUE(flat.has_value()) << flat.error().message;
  EXPECT_EQ(flat->medium.speed->innerMBps, 530) << "flash reads at one rate";

  const auto fake = driveWith({{"repeatEvery", 8 * kMiB}, {"oldData", true}});
  ASSERT_TRUE(fake.has_value()) << fake.error().message;
  // repeatEvery and oldData on their own leave shapesReads false, whereas the full description
  // above, with bad ranges, speeds and byte limits, makes it true.
  EXPECT_FALSE(fake->medium.shapesReads()) << "the image itself repeats and holds the old data";
  EXPECT_FALSE(flat->medium.oldData) << "blank unless told";
  EXPECT_FALSE(driveWith(json::object())->medium.shapesReads());
}

// A medium that is not an object is reported at drive level, with the prefix "drive 1:" instead of
// "drive 1 medium:".
TEST(LabMedium, ReportsWhatIsWrongWithADescription) {
  struct Case {
    json medium;
    std::string message;
  };
  // Each case holds one fault, and ranges and zones are counted from 1. A misspelt key is
  // reported, not ignored. The decimal text "4096" is refused as an offset. The second slow zone,
  // [4096, 12288), overlaps the first, [0, 8192). For repeatEvery, 3,000,000 is not a power of
  // two, kDriveSize is equal to the size rather than below it, and 256 is below the logical sector
  // size.
  const Case cases[] = {
      {{{"colour", "red"}}, "drive 1 medium: unknown key \"colour\""},
      {{{"badRanges", {{{"offset", 0}}}}},
       "drive 1 medium bad range 1: \"offset\" and \"length\" are needed"},
      {{{"badRanges",
         {{{"offset", 0}, {"length", 512}}, {{"offset", kDriveSize}, {"length", 512}}}}},
       "drive 1 medium bad range 2: the range must not be empty and must lie inside the drive"},
      {{{"badRanges", {{{"offset", 512}, {"length", 0}}}}},
       "drive 1 medium bad range 1: the range must not be empty and must lie inside the drive"},
      {{{"badRanges", {{{"offset", "4096"}, {"length", 512}}}}},
       "drive 1 medium bad range 1: \"offset\" must be a number of bytes or a hexadecimal text "
       "such as \"0x200000000\""},
      {{{"badRanges", {{{"offset", -512}, {"length", 512}}}}},
       "drive 1 medium bad range 1: \"offset\" must be a number of bytes or a hexadecimal text "
       "such as \"0x200000000\""},
      {{{"badRanges", {{{"offset", 0}, {"length", 512}, {"lenght", 512}}}}},
       "drive 1 medium bad range 1: unknown key \"lenght\""},
      {{{"speed", {{"innerMBps", 95}}}}, "drive 1 medium speed: \"innerMBps\" needs \"outerMBps\""},
      {{{"speed", {{"outerMBps", 0}}}},
       "drive 1 medium speed: \"outerMBps\" must be a number above 0"},
      {{{"speed", {{"usbLimitMBps", "fast"}}}},
       "drive 1 medium speed: \"usbLimitMBps\" must be a number above 0"},
      {{{"speed", {{"accessMs", -1}}}}, "drive 1 medium speed: \"accessMs\" must not be below 0"},
      {{{"speed", {{"outerMBps", 100}, {"slowzones", json::array()}}}},
       "drive 1 medium speed: unknown key \"slowzones\""},
      {{{"speed", {{"slowZones", {{{"offset", 0}, {"length", 4096}}}}}}},
       "drive 1 medium speed slow zone 1: \"MBps\" is needed"},
      {{{"speed",
         {{"slowZones",
           {{{"offset", 0}, {"length", 8192}, {"MBps", 5}},
            {{"offset", 4096}, {"length", 8192}, {"MBps", 5}}}}}}},
       "drive 1 medium speed slow zone 2: overlaps an earlier slow zone"},
      {{{"speed", "fast"}}, "drive 1 medium: \"speed\" must be an object"},
      {{{"repeatEvery", 3000000}},
       "drive 1 medium: \"repeatEvery\" must be a power of two, at least the logical sector size "
       "and below the drive's size"},
      {{{"repeatEvery", kDriveSize}},
       "drive 1 medium: \"repeatEvery\" must be a power of two, at least the logical sector size "
       "and below the drive's size"},
      {{{"repeatEvery", 256}},
       "drive 1 medium: \"repeatEvery\" must be a power of two, at least the logical sector size "
       "and below the drive's size"},
      {{{"oldData", "yes"}}, "drive 1 medium: \"oldData\" must be true or false"},
      {{{"stopsAfterBytes", 0}},
       "drive 1 medium: \"stopsAfterBytes\" and \"unplugAfterBytes\" must be above 0"},
      {"slow", "drive 1: \"medium\" must be an object"},
  };
  // Tracing the JSON tells the cases apart. ASSERT_FALSE stops a case before error() is read from
  // a drive that parsed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.medium.dump());
    const auto drive = driveWith(c.medium);
    ASSERT_FALSE(drive.has_value());
    EXPECT_EQ(drive.error().message, c.message);
  }
}

TEST(LabMedium, TheBenchesDescribeTheirFakeDrivesByTheirMedium) {
  // json::parse is told not to throw, so a missing or malformed file yields a discarded value
  // instead of an exception.
  std::ifstream file(KEL_SOURCE_DIR "/tests/browser/bench-scenario.json");
  struct Case {
    const char* name;
    json scenario;
    int fake;  // the number of the fake drive
  };
  const Case cases[] = {{"browser bench", json::parse(file, nullptr, false), 10},
                        {"demo", demoScenario(), 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto machine = parseScenario(c.scenario);
    ASSERT_TRUE(machine.has_value()) << machine.error().message;
    for (const auto& drive : machine->drives) {
      SCOPED_TRACE(drive.number);
      const bool fake = drive.number == c.fake;
      // Only the fake repeats, every 8 GiB (8,589,934,592 bytes), and it alone holds old data;
      // every other drive has neither.
      EXPECT_EQ(drive.medium.repeatEvery, fake ? std::optional(8 * 1024 * kMiB) : std::nullopt);
      EXPECT_EQ(drive.medium.oldData, fake);
    }
  }
  // A scenario that still says what a fake holds in the old way is told so.
  const auto old =
      parseDrive({{"number", 1}, {"size", kDriveSize}, {"realCapacity", 8 * kMiB}}, "LAB-PC", ".");
  ASSERT_FALSE(old.has_value());
  EXPECT_EQ(old.error().message, "drive 1: unknown key \"realCapacity\"");
}

TEST(LabMedium, AReadFailsWhenItTouchesAnUnreadableRange) {
  MediumSpec medium;
  // Two unreadable ranges, [4096, 8192) and [1,048,576, 1,049,088).
  medium.badRanges = {{4096, 4096}, {kMiB, 512}};
  struct Case {
    std::uint64_t offset, length;
    bool touches;
  };
  // A read touches a range only if they share a byte. [0, 4096) ends where the first range begins
  // and is clear, while [0, 4097) takes byte 4096. [8191, 8192) is that range's last byte. A read
  // of length 0 touches nothing, even at offset 4096.
  const Case cases[] = {
      {0, 4096, false},         {8192, 4096, false},      {0, 4097, true},
      {8191, 1, true},          {6000, 512, true},        {0, 4 * kMiB, true},
      {kMiB - 512, 512, false}, {kMiB + 512, 512, false}, {kMiB - 512, 1024, true},
      {4096, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length));
    EXPECT_EQ(touchesBadRange(medium, c.offset, c.length), c.touches);
  }
}

TEST(LabMedium, AReadTakesItsBytesAtTheRateWhereItIsPlusTheAccessTime) {
  // A drive of 10^12 bytes, the span over which the hard drive's rate falls from outerMBps to
  // innerMBps.
  const std::uint64_t drive = 1'000'000'000'000;
  const SpeedSpec flat{.outerMBps = 100, .innerMBps = 100};
  const SpeedSpec hardDrive{.outerMBps = 200, .innerMBps = 100};
  const SpeedSpec usb2{.outerMBps = 540, .innerMBps = 540, .usbLimitMBps = 35};
  const SpeedSpec weak{
      .outerMBps = 100, .innerMBps = 100, .usbLimitMBps = 5, .slowZones = {{{kMiB, kMiB}, 10}}};
  const SpeedSpec zoned{.outerMBps = 100, .innerMBps = 100, .slowZones = {{{kMiB, kMiB}, 10}}};
  const SpeedSpec seeking{.outerMBps = 100, .innerMBps = 100, .accessMs = 12};
  // With no outer rate set, the link alone sets the pace: 3,500,000 bytes at 35 MB/s take
  // 100,000,000 ns.
  const SpeedSpec linkOnly{.usbLimitMBps = 35};
  // With no rate at all, the bytes cost nothing and a read costs only the access time.
  const SpeedSpec latencyOnly{.accessMs = 0.5};
  struct Case {
    const char* what;
    const SpeedSpec& speed;
    std::uint64_t offset, length;
    bool sequential;
    std::int64_t nanoseconds;
  };
  // MBps counts 10^6 bytes a second, and results round to whole nanoseconds: 4,194,304 bytes at
  // 100 MB/s take 41,943,040 ns. 1,000,000 bytes centred on half the hard drive go at 150 MB/s,
  // taking 6,666,667 ns. A link or slow zone lowers the rate: 4 MiB at 35 MB/s take 119,837,257
  // ns. A zone of 10 MB/s behind a 5 MB/s link runs at 5.
  const Case cases[] = {
      {"4 MiB at 100 MB/s", flat, 0, 4 * kMiB, true, 41'943'040},
      {"outer edge", hardDrive, 0, 1'000'000, true, 5'000'001},
      {"middle", hardDrive, drive / 2 - 500'000, 1'000'000, true, 6'666'667},
      {"inner edge", hardDrive, drive - 1'000'000, 1'000'000, true, 9'999'995},
      {"behind a USB 2 link", usb2, 0, 4 * kMiB, true, 119'837'257},
      {"through a slow zone", zoned, 0, 4 * kMiB, true, 136'314'880},
      {"slow zone behind a slower link", weak, kMiB, kMiB, true, 209'715'200},
      {"after a seek", seeking, 8192, 4096, false, 12'040'960},
      {"continuing the last read", seeking, 8192, 4096, true, 40'960},
      {"only the link limits", linkOnly, 0, 3'500'000, false, 100'000'000},
      {"only an access time", latencyOnly, 0, 4 * kMiB, false, 500'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The access time is added only when sequential is false: 12 ms plus 40,960 ns for 4096 bytes,
    // against 40,960 ns alone when the read continues the last one.
    EXPECT_EQ(readTime(c.speed, drive, c.offset, c.length, c.sequential).count(), c.nanoseconds);
  }
}

}  // namespace
}  // namespace kel::lab
