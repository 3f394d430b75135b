/*
 * Checks stallFailure by itself, with no watchdog or clock: a fixed ticket whose mode varies and a
 * fixed span go in. The tests compare the chosen result map, the record text key by key in order,
 * and whether a log writer comes back. One test walks each named kind, one the read-test fallback
 * and its log file, and one the near-miss names that fall through.
 */
#include "jobs/watchdog_records.h"

#include <gtest/gtest.h>

#include <string>

#include "app/rfc3339.h"
#include "testing/temp_folder.h"

namespace kel::jobs {
namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;

// Only the mode changes between calls, so calling it again while building the expected record
// yields the same disk JSON.
JobTicket ticketFor(const std::string& mode) {
  return JobTicket{.disk = drives::Disk{.number = 4,
                                        .model = "SanDisk Ultra Fit",
                                        .serial = "4C530001230505110443",
                                        .size = 30'752'636'928,
                                        .busType = "USB"},
                   .mode = mode,
                   .generation = 7};
}

// The span lasts 47.5 s and seconds says the same, so every kind that records seconds must show
// 47.5.
const StallSpan kSpan{
    .started = std::chrono::system_clock::time_point(1'772'712'000s),
    .finished = std::chrono::system_clock::time_point(1'772'712'047'500ms),
    .seconds = 47.5,
};

TEST(WatchdogRecords, EachModeFilesItsKindWithTheFieldsItSets) {
  // Each case lists its keys in the order the builder adds them, since the check compares dumped
  // text.
  const struct {
    const char* mode;
    ResultMap StateData::*map;
    ordered_json fields;  // every key after disk, started and finished
  } cases[] = {
      {"selftest-short",
       &StateData::selfTests,
       {{"kind", "short"},
        {"seconds", 47.5},
        {"status", "FAILED"},
        {"detail", "The drive stopped answering during its self-test"}}},
      {"selftest-extended",
       &StateData::selfTests,
       {{"kind", "extended"},
        {"seconds", 47.5},
        {"status", "FAILED"},
        {"detail", "The drive stopped answering during its self-test"}}},
      {"refresh",
       &StateData::refreshes,
       {{"status", "FAILED"},
        {"summary", "The drive stopped responding during the data refresh – do not resell."}}},
      {"bench",
       &StateData::benches,
       {{"seconds", 47.5},
        {"status", "FAILED"},
        {"summary", "The drive stopped responding during the benchmark – do not resell."}}},
      {"burnin",
       &StateData::burns,
       {{"seconds", 47.5},
        {"status", "FAIL"},
        {"summary", "The drive stopped responding during the burn-in – do not resell."}}},
      {"sustain",
       &StateData::sustains,
       {{"seconds", 47.5},
        {"status", "FAILED"},
        {"summary",
         "The drive stopped responding during the sustained write test – do not resell."}}},
      {"surface-full",
       &StateData::surfaces,
       {{"seconds", 47.5},
        {"status", "FAILED"},
        {"summary", "The drive stopped responding during the surface read – do not resell."},
        {"mode", "full"}}},
      {"erase-sanitize",
       &StateData::erases,
       {{"seconds", 47.5},
        {"status", "FAILED"},
        {"summary",
         "The drive stopped responding during the erase – it is not safe to sell and its data "
         "may not be fully erased."},
        {"method", "sanitize"}}},
      {"fake-spot",
       &StateData::fakes,
       {{"mode", "spot"},
        {"seconds", 47.5},
        {"firstBad", -1},
        {"verdict", "FAILING"},
        {"summary",
         "The drive stopped responding during the fake capacity check (no reply for 45 seconds) "
         "– do not resell."},
        {"details",
         {"Some test spots may still hold test data instead of the original data – back up "
          "anything important and reformat"}}}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.mode);
    const StallFailure failure = stallFailure(ticketFor(testCase.mode), kSpan);
    EXPECT_EQ(failure.map, testCase.map);
    EXPECT_FALSE(failure.writeLog) << "only the read test has a log row now";
    // The expected record starts like recordStart; update then appends the case's keys after these
    // three, in the case's order.
    ordered_json expected = {
        {"disk", drives::toJson(ticketFor(testCase.mode).disk)},
        {"started", app::rfc3339Local(kSpan.started)},
        {"finished", app::rfc3339Local(kSpan.finished)},
    };
    expected.update(testCase.fields);
    // Comparing dumps makes key order part of the check, not just keys and values.
    EXPECT_EQ(failure.record.dump(), expected.dump());
  }
}

TEST(WatchdogRecords, AnyOtherModeIsAReadTestWithItsFullRecordAndLogRow) {
  // Neither name matches a kind, so both fall to the read test.
  for (const char* mode : {"quick", "full"}) {
    SCOPED_TRACE(mode);
    const StallFailure failure = stallFailure(ticketFor(mode), kSpan);
    EXPECT_EQ(failure.map, &StateData::results);
    const ordered_json& record = failure.record;
    // The mode is kept whole here, unlike the kinds that strip a prefix.
    EXPECT_EQ(record["mode"], mode);
    EXPECT_EQ(record["started"], app::rfc3339Local(kSpan.started));
    EXPECT_EQ(record["finished"], app::rfc3339Local(kSpan.finished));
    EXPECT_EQ(record["seconds"], 47.5);
    EXPECT_EQ(record["verdict"], "FAIL");
    EXPECT_EQ(record["readErrors"], -1);
    // The reason text is fixed, whatever the span's length.
    EXPECT_EQ(record["reasons"],
              ordered_json::array({"Drive stopped responding during the read test (no reply for "
                                   "45 seconds) – do not resell"}));
    // The builder never sets these keys; they appear with TestResult's default values.
    EXPECT_EQ(record["errOffsets"], ordered_json::array());
    EXPECT_EQ(record["advice"], ordered_json::array());
    EXPECT_EQ(record["bytesRead"], 0);
    EXPECT_EQ(record["cancelled"], false);

    // A fresh temporary folder, so the file checked below can only come from this writeLog call.
    const testing::TempFolder folder;
    ASSERT_TRUE(failure.writeLog);
    failure.writeLog(folder.path());
    // The writer creates the test-log CSV in the folder it is given.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "ssd-test-log.csv"));
  }
}

TEST(WatchdogRecords, ModesAreMatchedInOrderBeforeFallingToTheReadTest) {
  // Names close to a kind but not of it end as read tests; prefixes match any
  // suffix.
  const struct {
    const char* mode;
    ResultMap StateData::*map;
  } cases[] = {
      {"selftest", &StateData::selfTests},     {"refresh-full", &StateData::results},
      {"bench-quick", &StateData::results},    {"burnin", &StateData::burns},
      {"sustained", &StateData::results},      {"surface", &StateData::surfaces},
      {"erase-overwrite", &StateData::erases}, {"fake-full", &StateData::fakes},
      {"part-format", &StateData::results},
  };
  // "selftest" and "surface" match their prefixes with nothing after; "refresh-full",
  // "bench-quick" and "sustained" miss the exact names and land in results.
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.mode);
    EXPECT_EQ(stallFailure(ticketFor(testCase.mode), kSpan).map, testCase.map);
  }
}

}  // namespace
}  // namespace kel::jobs
