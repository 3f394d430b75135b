// The read test end to end on lab drives: what it reads, what it files and
// logs, and how it ends when reads fail, the user cancels, the drive is too
// small or cannot be opened.

#include "drivetests/read_test_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <ranges>
#include <thread>

#include "drivetests/read_plan.h"
#include "lab/lab_drive_test.h"
#include "platform/win_errors.h"

namespace kel::drivetests {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using nlohmann::ordered_json;

// The reason the filed result must carry when a drive under 64 MiB is skipped.
constexpr const char* kZeroCapacity =
    "Drive reports 0 GB capacity – the controller answers but the storage behind it is not "
    "available (failed firmware/NAND or locked safe mode). Do not resell.";

// Moves 1 ms forward every time it is read, so every read takes time and the
// random phase's 4 seconds pass after about 2,000 reads, without waiting.
class TickingClock final : public platform::Clock {
 public:
  // Each call moves the shared counter 1 ms; the random phase reads the clock twice per successful
  // read, so 4,000 ticks give about 2,000 reads.
  TimePoint now() override { return TimePoint(std::chrono::milliseconds(++m_ticks)); }
  std::chrono::system_clock::time_point wallNow() override {
    // Shares the counter with now(), so the finish stamp always lies after the start and the filed
    // seconds is above zero.
    return m_wallStart + std::chrono::milliseconds(++m_ticks);
  }
  // The read test must never sleep; a call fails the test but returns.
  void sleepFor(std::chrono::nanoseconds) override { ADD_FAILURE() << "the read test sleeps"; }
  bool waitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, TimePoint,
                 const std::function<bool()>& ready) override {
    // A failure, yet the wait still answers ready() so the caller goes on.
    ADD_FAILURE() << "the read test waits";
    return ready();
  }

 private:
  std::atomic<std::int64_t> m_ticks{0};
  // Taken from the real clock once; wallNow counts forward from it.
  const std::chrono::system_clock::time_point m_wallStart = std::chrono::system_clock::now();
};

// One read the lab journaled.
struct JournaledRead {
  std::int64_t offset = 0;
  std::int64_t length = 0;
  bool failed = false;
  // Compares all three fields, so an expected read built as {offset, length} matches only a
  // journaled read that did not fail.
  bool operator==(const JournaledRead&) const = default;
};

class ReadTestRun : public lab::LabDriveTest {
 protected:
  // Drive 1, a SATA SSD of `size` bytes with the scenario keys `extra`, on a
  // machine on the manual clock.
  void startDrive(std::int64_t size, const json& extra = json::object()) {
    json drive = {{"number", 1},
                  {"size", size},
                  {"bus", "SATA"},
                  {"mediaType", "SSD"},
                  {"model", "Crucial CT500MX500SSD1"},
                  {"serial", "2113E592C1F4"}};
    // Keys in extra replace or add to the drive's defaults.
    drive.update(extra);
    startMachine({{"drives", json::array({drive})}}, true);
    // Kept for listed() and for the expected read lists.
    m_size = size;
  }
  // The drive as the listing described it: sound, with SMART.
  drives::Disk listed() const {
    drives::Disk disk;
    disk.number = 1;
    disk.model = "Crucial CT500MX500SSD1";
    disk.serial = "2113E592C1F4";
    disk.size = m_size;
    disk.busType = "SATA";
    disk.mediaType = "SSD";
    disk.health = "Healthy";
    // Makes the full scan's last read whole 512-byte sectors.
    disk.logicalSector = 512;
    disk.deviceKind = "SATA SSD";
    disk.smart = health::SmartInfo{.available = true, .kind = "ATA", .status = "PASSED"};
    return disk;
  }
  jobs::JobTicket ticket(const std::string& mode) {
    const auto generation = m_state.startJob(1, mode, "Starting");
    // EXPECT rather than ASSERT: on failure the ticket carries generation 0 and the test goes on.
    EXPECT_TRUE(generation.has_value());
    return {.disk = listed(), .mode = mode, .generation = generation.value_or(0)};
  }
  ReadTestServices services() {
    // The State keeps the fixture's m_clock, while the test body takes every time from m_ticking.
    return {m_state, m_ticking, m_machine->platform().devices, m_folder.path()};
  }
  // Runs a whole test on this thread and answers the filed result.
  ordered_json run(const std::string& mode) {
    runTest(services(), ticket(mode));
    // Not busy shows finishJob cleared the job.
    EXPECT_FALSE(m_state.busy(1));
    return result();
  }
  ordered_json result() const { return m_state.statusJson()["results"]["1"]; }
  std::vector<JournaledRead> reads() const {
    std::vector<JournaledRead> reads;
    for (const auto& line : m_machine->journal()) {
      long long offset = 0;
      long long length = 0;
      // Lines of other disks or kinds fail the match and are skipped; a line carrying " -> "
      // counts as failed.
      if (std::sscanf(line.c_str(), "disk1 read offset=%lld length=%lld", &offset, &length) == 2) {
        reads.push_back({offset, length, line.find(" -> ") != std::string::npos});
      }
    }
    return reads;
  }
  std::vector<std::string> logLines() const {
    // A missing log gives no lines, which the cancel test relies on.
    std::ifstream file(m_folder.path() / "ssd-test-log.csv");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  // Splits at every comma with no quoting: "a,,b" gives "a", "" and "b".
  static std::vector<std::string> columns(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
         start = comma + 1) {
      fields.push_back(line.substr(start, comma - start));
    }
    fields.push_back(line.substr(start));
    return fields;
  }
  static std::int64_t sumOfLengths(const std::vector<JournaledRead>& reads) {
    std::int64_t sum = 0;
    // Failed reads included, as bytesRead counts them too.
    for (const auto& read : reads) sum += read.length;
    return sum;
  }
  // The 4 MiB reads of the sequential phase, region after region.
  static std::vector<JournaledRead> sequentialReads(std::int64_t size) {
    const std::int64_t span = blockSpan(size);
    const SequentialRegions regions = sequentialRegions(span);
    std::vector<JournaledRead> reads;
    for (const std::int64_t start : regions.starts) {
      // The same bounds as readSequential, so the list matches it read for read.
      for (std::int64_t at = start; at < start + regions.length && at + kLargeRead <= span;
           at += kLargeRead) {
        reads.push_back({at, kLargeRead});
      }
    }
    return reads;
  }

  TickingClock m_ticking;
  // Built on the base fixture's clock, not on m_ticking.
  jobs::State m_state{m_clock};
  std::int64_t m_size = 0;
};

TEST_F(ReadTestRun, QuickTestReadsRegionsRandomBlocksAndSpotsThenFilesAndLogs) {
  startDrive(512 * kMiB);
  const ordered_json result = run("quick");

  EXPECT_EQ(result["mode"], "quick");
  EXPECT_EQ(result["verdict"], "PASS");
  EXPECT_EQ(result["reasons"], json::array());
  EXPECT_EQ(result["advice"], json::array());
  EXPECT_EQ(result["readErrors"], 0);
  EXPECT_EQ(result["errOffsets"], json::array());
  EXPECT_EQ(result["chunks"], 1024);
  EXPECT_EQ(result["coverage"], 100.0);
  EXPECT_EQ(result["cancelled"], false);
  EXPECT_EQ(result["fakeSuspect"], false);
  EXPECT_EQ(result["fakeNote"], "");
  EXPECT_GT(result["seqMBps"].get<double>(), 0);
  EXPECT_GT(result["randIOPS"].get<double>(), 0);
  EXPECT_GT(result["randLatMs"].get<double>(), 0);
  EXPECT_GT(result["seconds"].get<double>(), 0);
  EXPECT_EQ(result["disk"]["serial"], "2113E592C1F4");

  // The regions at 0, 256 MiB and 380 MiB, then random blocks, then the
  // 1,024 spots; no repeat check below 4 GiB.
  const auto all = reads();
  const auto sequential = sequentialReads(m_size);
  // Three regions of 128 MiB in 4 MiB reads: 3 × 32.
  ASSERT_EQ(sequential.size(), 96u);
  ASSERT_GT(all.size(), 96u + 1024u);
  EXPECT_EQ(std::vector(all.begin(), all.begin() + 96), sequential);
  // The random count depends on the ticking clock, so it is taken as what lies between the
  // sequential reads and the spots.
  const std::size_t random = all.size() - 96 - 1024;
  EXPECT_GT(random, 1000u);
  for (std::size_t i = 96; i < 96 + random; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(all[i].length, 4096);
    EXPECT_EQ(all[i].offset % 4096, 0);
    // The last block is never picked.
    EXPECT_LT(all[i].offset, m_size - 4096);
  }
  for (int spot = 0; spot < 1024; ++spot) {
    // m_size is whole 4096-byte blocks, so it equals the span the spots are placed in.
    EXPECT_EQ(all[96 + random + spot], (JournaledRead{quickSpotOffset(m_size, spot), kMiB}))
        << spot;
  }
  // Every journaled read is counted: no uncounted probe follows on this drive.
  EXPECT_EQ(result["bytesRead"], sumOfLengths(all));

  const auto log = logLines();
  // The header and one row.
  ASSERT_EQ(log.size(), 2u);
  const auto row = columns(log[1]);
  ASSERT_EQ(row.size(), 23u);
  EXPECT_EQ(row[1], "PASS");
  EXPECT_EQ(row[2], "Crucial CT500MX500SSD1");
  EXPECT_EQ(row[12], "quick");
  // Coverage with two decimals.
  EXPECT_EQ(row[13], "100.00");
  // The read-error count.
  EXPECT_EQ(row[14], "0");
}

TEST_F(ReadTestRun, FullScanReadsEveryByteAndEndsOnWholeSectors) {
  startDrive(72 * kMiB + 1536);
  const ordered_json result = run("full");

  EXPECT_EQ(result["mode"], "full");
  EXPECT_EQ(result["verdict"], "PASS");
  // Eighteen 4 MiB reads and one of 1,536 bytes.
  EXPECT_EQ(result["chunks"], 19);
  EXPECT_EQ(result["coverage"], 100.0);
  const auto all = reads();
  // The sequential and random reads come before the surface.
  ASSERT_GT(all.size(), 19u);
  std::vector<JournaledRead> surface;
  for (std::int64_t at = 0; at < 72 * kMiB; at += kLargeRead) surface.push_back({at, kLargeRead});
  surface.push_back({72 * kMiB, 1536});
  // The surface reads are the last nineteen: nothing follows them on this drive.
  EXPECT_EQ(std::vector(all.end() - 19, all.end()), surface);
  EXPECT_EQ(result["bytesRead"], sumOfLengths(all));
  EXPECT_EQ(columns(logLines().at(1))[12], "full");
}

TEST_F(ReadTestRun, FailedReadsAreCountedAndTheFirstTwentyOffsetsKept) {
  startDrive(512 * kMiB);
  for (int nth = 1; nth <= 25; ++nth) {
    // Faults for the 1st to 25th reads: all land in the first sequential region, at 0, 4 MiB and
    // so on.
    addFault({{"disk", 1}, {"on", "read"}, {"nth", nth}, {"action", "fail"}, {"error", 23}});
  }
  const ordered_json result = run("quick");

  EXPECT_EQ(result["verdict"], "FAIL");
  EXPECT_EQ(result["readErrors"], 25);
  json offsets = json::array();
  // Only the first twenty offsets are kept.
  for (int i = 0; i < 20; ++i) offsets.push_back(i * kLargeRead);
  EXPECT_EQ(result["errOffsets"], offsets);
  EXPECT_EQ(result["reasons"], json::array({"25 read error(s) during test"}));
  // The test went on: every spot was read, and the failed reads count in the
  // bytes but not in the speed.
  EXPECT_EQ(result["chunks"], 1024);
  const auto all = reads();
  EXPECT_EQ(std::ranges::count_if(all, [](const auto& read) { return read.failed; }), 25);
  EXPECT_EQ(result["bytesRead"], sumOfLengths(all));
  // The 71 sequential reads that succeeded still give a speed.
  EXPECT_GT(result["seqMBps"].get<double>(), 0);
  const auto row = columns(logLines().at(1));
  EXPECT_EQ(row[1], "FAIL");
  EXPECT_EQ(row[14], "25");
}

TEST_F(ReadTestRun, CancelStopsBeforeTheNextReadAndKeepsWhatWasMeasured) {
  startDrive(512 * kMiB);
  // The 40th read, the eighth of the middle region, hangs until released.
  addFault({{"name", "slow"}, {"disk", 1}, {"on", "read"}, {"nth", 40}, {"action", "hang"}});
  std::thread body([this, job = ticket("quick")] { runTest(services(), job); });
  // Polls real time, up to about 5 s, until the held read shows as a waiter on the fixture's
  // clock.
  for (int i = 0; i < 5000 && m_clock.waiters() == 0; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(m_clock.waiters(), 1);

  // 39 reads were reported, the last at 280 MiB: 152 MiB into the 384 MiB
  // of the three regions.
  const auto job = m_state.statusJson()["jobs"]["1"];
  EXPECT_EQ(job["phase"], "Sequential read speed");
  EXPECT_TRUE(job["detail"].get<std::string>().ends_with(" MB/s")) << job["detail"];
  // The report after the 39th read: 152 MiB into the 384 MiB of the three regions.
  EXPECT_DOUBLE_EQ(job["progress"].get<double>(), 152.0 / 384 * 25);

  // Cancel before release, so the released read completes and the next one sees the cancel.
  m_state.cancelJobs(1);
  m_machine->releaseAll();
  body.join();

  const ordered_json filed = result();
  EXPECT_EQ(filed["cancelled"], true);
  EXPECT_EQ(filed["verdict"], "INCOMPLETE");
  EXPECT_EQ(filed["reasons"], json::array({"Test was cancelled"}));
  // The released 40th read is counted; nothing after it.
  EXPECT_EQ(filed["bytesRead"], 40 * kLargeRead);
  EXPECT_GT(filed["seqMBps"].get<double>(), 0);
  // The surface phase never ran.
  EXPECT_EQ(filed["chunks"], 0);
  EXPECT_EQ(reads().size(), 40u);
  EXPECT_FALSE(m_state.busy(1));
  // A cancelled test is not logged.
  EXPECT_TRUE(logLines().empty());
}

TEST_F(ReadTestRun, DriveUnder64MiBIsNotTouched) {
  startDrive(64 * kMiB - 512);
  const ordered_json result = run("quick");

  EXPECT_EQ(result["verdict"], "FAIL");
  EXPECT_EQ(result["readErrors"], -1);
  EXPECT_EQ(result["bytesRead"], 0);
  EXPECT_EQ(result["reasons"], json::array({kZeroCapacity}));
  // The drive is never opened or read.
  for (const auto& line : m_machine->journal()) EXPECT_FALSE(line.starts_with("disk1 ")) << line;
  // The skipped test is still logged, with -1 as its errors.
  EXPECT_EQ(columns(logLines().at(1))[14], "-1");
}

TEST_F(ReadTestRun, DriveThatCannotBeOpenedFailsAndSaysWhyOnTheJob) {
  startDrive(512 * kMiB);
  // Error 5 is the Windows access-denied code.
  addFault({{"disk", 1}, {"on", "open"}, {"action", "fail"}, {"error", 5}});
  const ordered_json result = run("full");

  EXPECT_EQ(result["verdict"], "FAIL");
  EXPECT_EQ(result["readErrors"], -1);
  EXPECT_EQ(result["reasons"], json::array({"Drive could not be opened"}));
  EXPECT_TRUE(reads().empty());
  ASSERT_EQ(logLines().size(), 2u);

  // With a ticket of another generation, finishJob refuses: the job stays for
  // the test to look at, with the open failure as its error, and the refused
  // record is neither filed nor logged.
  jobs::JobTicket stale = ticket("quick");
  ++stale.generation;
  runTest(services(), stale);
  const auto status = m_state.statusJson();
  EXPECT_EQ(status["jobs"]["1"]["error"],
            "Could not open drive for reading: " + win::errorText(win::kErrorAccessDenied));
  // The earlier record stays as it was.
  EXPECT_EQ(status["results"]["1"], result);
  // A refused record adds no log row.
  EXPECT_EQ(logLines().size(), 2u);
}

TEST_F(ReadTestRun, RepeatCheckTellsAFakeDriveFromAGenuineOne) {
  const std::int64_t size = 16 * kGiB;
  const struct {
    const char* name;
    json medium;
    bool suspect;
  } cases[] = {
      {"only 8 GiB of storage", {{"repeatEvery", std::uint64_t{8} * kGiB}}, true},
      {"genuine", json::object(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh machine and log for each case.
    m_machine.reset();
    std::filesystem::remove(m_folder.path() / "ssd-test-log.csv");
    // A separate image per case, so the cases share no data.
    startDrive(size, {{"medium", c.medium}, {"image", std::string("disk1-") + c.name + ".img"}});
    // Data where the check probes, a different block at each: a blank drive
    // tells nothing either way.
    auto handle = open(1);
    ASSERT_NE(handle, nullptr);
    std::vector<std::byte> block(4096);
    // Forty-eight distinct blocks spread over the upper half of the drive; probe 0 lands at 8 GiB.
    for (int probe = 0; probe < 48; ++probe) {
      for (std::size_t i = 0; i < block.size(); ++i) {
        // The probe number shifts the pattern, so no two blocks are alike.
        block[i] = static_cast<std::byte>((i * 7 + probe * 131 + i / 256) % 251);
      }
      const std::int64_t offset = (size / 2 + probe * (size / 2 - 8192) / 48) / 4096 * 4096;
      ASSERT_TRUE(handle->seek(static_cast<std::uint64_t>(offset)).has_value());
      ASSERT_TRUE(handle->write(block).has_value());
    }
    // Closed before the test opens the drive.
    handle.reset();

    const ordered_json result = run("quick");
    EXPECT_EQ(result["fakeSuspect"], c.suspect);
    if (c.suspect) {
      const std::string note =
          "Data on this drive repeats every 8.6 GB – typical of a fake drive whose real size is "
          "about 8.6 GB";
      EXPECT_EQ(result["fakeNote"], note);
      EXPECT_EQ(result["verdict"], "WARN");
      EXPECT_EQ(result["reasons"], json::array({note + " – run the fake capacity check"}));
    } else {
      EXPECT_EQ(result["fakeNote"], "");
      EXPECT_EQ(result["verdict"], "PASS");
    }
    // The probes and their echoes follow the last spot; they are plain reads,
    // not counted.
    const auto all = reads();
    const auto lastSpot =
        std::ranges::find(all | std::views::reverse, kMiB, &JournaledRead::length);
    const auto probes = std::vector(lastSpot.base(), all.end());
    EXPECT_GE(probes.size(), 48u);
    // Every read after the last spot is 4096 bytes.
    EXPECT_EQ(std::ranges::count(probes, 4096, &JournaledRead::length), probes.size());
    // bytesRead stops at the last spot, so the repeat check's reads are not counted.
    EXPECT_EQ(result["bytesRead"], sumOfLengths(std::vector(all.begin(), lastSpot.base())));
  }
}

}  // namespace
}  // namespace kel::drivetests
