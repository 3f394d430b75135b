/*
 * Checks the activity log's pieces through their public functions: which fields csvLine quotes and
 * how, and that appendLogRow writes the header once into a new file, sets its permissions and
 * drops rows it cannot write. It also checks that driveRow fills only the shared drive columns
 * with a rounded capacity, and that logTime cuts the time to the minute.
 */
#include "app/activity_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_folder.h"

namespace kel::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;

constexpr const char* kHeader =
    "Tested,Verdict,Model,Serial,Capacity GB,Interface,Media,Health,Life used %,Power-on hours,"
    "Seq read MB/s,Random 4K IOPS,Scan,Coverage %,Read errors,Firmware,Brand,Controller,Link,"
    "SMART,Partition table,Dock chip,Dock protocol\n";

std::string readAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// Four-byte UTF-8 and a bad lead byte stay unquoted because firstCodePoint gives 0 for them. A
// trailing space needs no quotes, only a leading one does, and a non-ASCII letter is neither white
// space nor special.
TEST(ActivityLog, FieldsAreQuotedOnlyWhenTheyMustBe) {
  const struct {
    const char* field;
    const char* written;
  } cases[] = {
      {"Samsung SSD 870 EVO 1TB", "Samsung SSD 870 EVO 1TB"},
      {"", ""},
      {"trailing ", "trailing "},
      {"Generic, Flash Disk", "\"Generic, Flash Disk\""},
      {"3.5\" drive", "\"3.5\"\" drive\""},
      {"two\nlines", "\"two\nlines\""},
      {"carriage\rreturn", "\"carriage\rreturn\""},
      {" leading space", "\" leading space\""},
      {"\tleading tab", "\"\tleading tab\""},
      {"\xC2\xA0no-break space", "\"\xC2\xA0no-break space\""},
      {"\xE3\x80\x80ideographic space", "\"\xE3\x80\x80ideographic space\""},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xF0\x9F\x92\xBE floppy", "\xF0\x9F\x92\xBE floppy"},
      {"\xFF not UTF-8", "\xFF not UTF-8"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.written);
    // A one-element array converts to the span csvLine takes.
    const std::string_view field[] = {testCase.field};
    EXPECT_EQ(csvLine(field), std::string(testCase.written) + "\n");
  }
  const std::string_view fields[] = {"a", "b,c", "", "d"};
  // An empty field between others leaves two commas side by side.
  EXPECT_EQ(csvLine(fields), "a,\"b,c\",,d\n");
}

TEST(ActivityLog, FreshLogStartsWithTheHeaderAndLaterRowsFollowIt) {
  const testing::TempFolder folder;
  ActivityRow first;
  first.verdict = "PASS";
  first.model = "Generic, Flash Disk";
  first.powerOnHours = "";  // the drive does not tell
  first.readErrors = "0";
  first.dockProtocol = "UAS";
  ActivityRow second;
  second.verdict = "ERASE: completed";
  second.scan = "erase (overwrite) cert 20260305-0001";

  appendLogRow(folder.path(), first);
  appendLogRow(folder.path(), second);

  const auto log = folder.path() / "ssd-test-log.csv";
  // Tested is empty in both rows, so each line starts with a comma; 22 commas separate the 23
  // columns, and the header appears once although two rows were appended.
  EXPECT_EQ(readAll(log), std::string(kHeader) +
                              ",PASS,\"Generic, Flash Disk\",,,,,,,,,,,,0,,,,,,,,UAS\n"
                              ",ERASE: completed,,,,,,,,,,,erase (overwrite) cert 20260305-0001,"
                              ",,,,,,,,,\n");
  // 0644 is owner read-write plus read for group and others, matching what appendLogRow sets on a
  // new file.
  EXPECT_EQ(fs::status(log).permissions(), fs::perms(0644));
}

TEST(ActivityLog, RowIsDroppedQuietlyWhenTheLogCannotBeOpened) {
  const testing::TempFolder folder;
  const auto missing = folder.path() / "gone";
  // The folder is not created, so the open fails and nothing appears on disk.
  appendLogRow(missing, ActivityRow{.verdict = "PASS"});
  EXPECT_FALSE(fs::exists(missing));

  // A folder in the log's place cannot be appended to either.
  fs::create_directory(folder.path() / "ssd-test-log.csv");
  appendLogRow(folder.path(), ActivityRow{.verdict = "PASS"});
  // The open fails on the folder, which stays a folder.
  EXPECT_TRUE(fs::is_directory(folder.path() / "ssd-test-log.csv"));
}

TEST(ActivityLog, DriveColumnsAreFilledAlikeForEveryWriter) {
  // 1'000'204'886'016 / 1e9 is about 1000.2, giving "1000"; 499'499'999'999 gives 499.499999999,
  // rounded down to "499".
  const struct {
    std::int64_t size;
    const char* capacity;
  } cases[] = {
      {1'000'204'886'016, "1000"},
      {499'500'000'000, "500"},  // half a gigabyte rounds up
      {499'499'999'999, "499"},
      {0, "0"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.capacity);
    drives::Disk disk;
    disk.model = "Samsung SSD 870 EVO 1TB";
    disk.serial = "S6PTNZ0R123456A";
    disk.size = testCase.size;
    disk.busType = "SATA";
    disk.firmware = "SVT02B6Q";
    disk.brand = "Samsung";
    disk.mediaType = "SSD";  // Media belongs to each writer's own columns
    const auto finished = system_clock::now();

    const auto row = driveRow(disk, finished);
    EXPECT_EQ(row.tested, logTime(localTime(finished)));
    EXPECT_EQ(row.model, disk.model);
    EXPECT_EQ(row.serial, disk.serial);
    EXPECT_EQ(row.capacityGB, testCase.capacity);
    EXPECT_EQ(row.busType, "SATA");
    EXPECT_EQ(row.firmware, disk.firmware);
    EXPECT_EQ(row.brand, "Samsung");
    // Media and Verdict stay empty because driveRow leaves them to each writer.
    EXPECT_EQ(row.media, "");
    EXPECT_EQ(row.verdict, "");
  }
}

TEST(ActivityLog, TestedIsTheLocalDateAndMinute) {
  // 13:07:59.9 UTC at +1h is 14:07:59.9; the seconds are cut, not rounded, or this would read
  // 14:08.
  const auto time = sys_days(2026y / March / 5) + 13h + 7min + 59s + 900ms;
  EXPECT_EQ(logTime(atOffset(time, 1h)), "2026-03-05 14:07");
  // At -1h, 00:30 on the first of January becomes 23:30 of the previous year.
  EXPECT_EQ(logTime(atOffset(sys_days(2026y / January / 1) + 30min, -1h)), "2025-12-31 23:30");
}

}  // namespace
}  // namespace kel::app
