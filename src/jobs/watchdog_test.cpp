/*
 * Runs the real watchdog on its own thread against a State and a manual clock, moving time in
 * steps of the watchdog's two-second period so each step brings exactly one check. WatchedJob
 * starts a job, launches the watchdog and waits for its first sleep. tick then advances the clock
 * and waits until the sleep count passes the checks made, so assertions after a tick see what that
 * check left. The tests cover each kind's limit and notice, the stored failure and log row, a
 * refused late finish, notice rounding, signs of life, and jobs that end or are replaced.
 */
#include "jobs/watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/clocks.h"
#include "testing/temp_folder.h"

namespace kel::jobs {
namespace {

using namespace std::chrono_literals;

// The manual clock, counting the sleeps that have begun. A sleep's end is
// fixed before it is counted, so once the count shows that the watchdog
// sleeps, advancing the clock wakes it for exactly one more check.
class CountingClock final : public platform::Clock {
 public:
  TimePoint now() override { return m_manual.now(); }
  std::chrono::system_clock::time_point wallNow() override { return m_manual.wallNow(); }
  void sleepFor(std::chrono::nanoseconds duration) override {
    // A private mutex, a condition variable nobody notifies and a predicate that never holds, so
    // only the clock reaching `until` ends the wait.
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    const auto until = m_manual.now() + duration;
    ++m_sleeps;
    m_manual.waitUntil(lock, never, until, [] { return false; });
  }
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wakeup,
                 TimePoint deadline, const std::function<bool()>& ready) override {
    return m_manual.waitUntil(lock, wakeup, deadline, ready);
  }
  void advance(std::chrono::nanoseconds by) { m_manual.advance(by); }
  int sleeps() const { return m_sleeps.load(); }

 private:
  platform::ManualClock m_manual;
  std::atomic<int> m_sleeps{0};
};

// A file that was never created reads as an empty string, which the tests take as no row logged.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// One job under its watchdog, on a clock of its own that the test moves on one
// watchdog period at a time.
class WatchedJob {
 public:
  static constexpr int kDisk = 2;

  // The ticket's disk number and generation must match the started job, or the first check would
  // find no job and end; value_or(0) still builds a ticket when the start fails and the EXPECT has
  // recorded it.
  explicit WatchedJob(const std::string& mode) {
    const auto generation = m_state.startJob(kDisk, mode, "Starting");
    EXPECT_TRUE(generation);
    m_ticket = JobTicket{.disk = drives::Disk{.number = kDisk,
                                              .model = "WDC WD10EZEX-08WN4A0",
                                              .serial = "WD-WCC6Y1KS2U0A",
                                              .size = 1'000'204'886'016,
                                              .busType = "SATA"},
                         .mode = mode,
                         .generation = generation.value_or(0)};
    // m_ended is set only after watchdog returns, so ended() means the watchdog has left its loop.
    m_thread = std::thread([this] {
      watchdog(m_state, m_clock, m_folder.path(), m_ticket);
      m_ended = true;
    });
    // Waiting for the first sleep lets the first tick's advance land on a sleep already begun,
    // rather than racing the thread's start.
    waitUntilChecked();
  }
  WatchedJob(const WatchedJob&) = delete;
  WatchedJob& operator=(const WatchedJob&) = delete;
  ~WatchedJob() {
    // A watchdog still watching is let go by taking its job away.
    m_state.withLocked([](StateData& data) { data.jobs.clear(); });
    // Clearing the jobs makes the next check return at once; a full period reaches the sleep's end
    // wherever within() left the clock, and a watchdog that already ended is simply joined.
    m_clock.advance(2s);
    m_thread.join();
  }

  // To the end of the current period: the watchdog wakes, checks once, and
  // sleeps again or ends.
  void tick(int periods = 1) {
    for (int i = 0; i < periods; ++i) {
      // Advances only what is left of the period, so the clock lands on the sleep's end: after
      // within(500ms) a tick moves 1.5 s.
      m_clock.advance(2s - m_intoPeriod);
      m_intoPeriod = 0s;
      // m_checks counts the wakes caused so far; the constructor's first sleep puts sleeps one
      // ahead, and each check that sleeps again keeps it so.
      ++m_checks;
      waitUntilChecked();
    }
  }
  // Moves the clock on inside the current period, without waking the watchdog.
  void within(std::chrono::milliseconds by) {
    // Reaching the period's end here would wake the watchdog without a matching count, and
    // waitUntilChecked would fall out of step.
    ASSERT_LT(m_intoPeriod + by, 2s);
    m_clock.advance(by);
    m_intoPeriod += by;
  }

  bool ended() const { return m_ended.load(); }
  bool hasJob() const { return m_state.busy(kDisk); }
  std::string detail() const {
    return m_state.withLocked([](const StateData& data) {
      const auto job = data.jobs.find(kDisk);
      return job == data.jobs.end() ? std::string("(no job)") : job->second.detail;
    });
  }
  nlohmann::ordered_json stored(ResultMap StateData::*map) const {
    return m_state.withLocked([map](const StateData& data) {
      const auto found = (data.*map).find(kDisk);
      return found == (data.*map).end() ? nlohmann::ordered_json() : found->second;
    });
  }
  std::string log() const { return readAll(m_folder.path() / "ssd-test-log.csv"); }

  State& state() { return m_state; }
  CountingClock& clock() { return m_clock; }
  Generation generation() const { return m_ticket.generation; }

 private:
  void waitUntilChecked() {
    // A real-time limit, so a watchdog that never sleeps again fails the test instead of hanging
    // it.
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (m_clock.sleeps() <= m_checks && !ended() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(m_clock.sleeps() > m_checks || ended()) << "the watchdog did not come back";
  }

  CountingClock m_clock;
  // Declared after the clock because it is constructed from it; members are initialised in
  // declaration order.
  State m_state{m_clock};
  testing::TempFolder m_folder;
  JobTicket m_ticket;
  int m_checks = 0;
  std::chrono::milliseconds m_intoPeriod{0};
  std::atomic<bool> m_ended{false};
  // Declared last and joined in the destructor body, so the thread stops before the members it
  // uses are destroyed.
  std::thread m_thread;
};

constexpr const char* kHeader =
    "Tested,Verdict,Model,Serial,Capacity GB,Interface,Media,Health,Life used %,Power-on hours,"
    "Seq read MB/s,Random 4K IOPS,Scan,Coverage %,Read errors,Firmware,Brand,Controller,Link,"
    "SMART,Partition table,Dock chip,Dock protocol\n";

TEST(Watchdog, EachKindOfJobHasItsLimitAndOnlyTheShortOnesANotice) {
  const struct {
    const char* mode;
    int giveUpSeconds;
    ResultMap StateData::*map;
    bool notice;
  } cases[] = {
      {"selftest-extended", 180, &StateData::selfTests, false},
      {"selftest-short", 180, &StateData::selfTests, false},
      {"refresh", 90, &StateData::refreshes, false},
      {"quick", 45, &StateData::results, true},
      {"fake-full", 45, &StateData::fakes, true},
      {"bench", 45, &StateData::benches, true},
      {"sustain", 45, &StateData::sustains, true},
      {"surface-sampled", 45, &StateData::surfaces, true},
      {"burnin", 45, &StateData::burns, true},
      {"erase-ata", 45, &StateData::erases, true},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.mode);
    WatchedJob job(testCase.mode);
    // Three periods give 6 s of silence, and the notice needs more than 6 s.
    job.tick(3);
    EXPECT_EQ(job.detail(), "") << "no notice for 6 s of silence";
    // At 8 s only the kinds with a notice show one.
    job.tick(1);
    EXPECT_EQ(job.detail(),
              testCase.notice ? "Waiting for the drive… no reply for 8 s (gives up at 45 s)" : "");
    // The last check that may not give up yet sees a silence of at most the limit.
    job.tick(testCase.giveUpSeconds / 2 - 4);
    EXPECT_TRUE(job.hasJob());
    EXPECT_FALSE(job.ended());
    EXPECT_TRUE(job.stored(testCase.map).is_null());
    if (!testCase.notice) {
      EXPECT_EQ(job.detail(), "");
    }

    // One more period passes the limit: 46 s for the 45-second kinds, 92 s for refresh, 182 s for
    // self-tests.
    job.tick();
    EXPECT_FALSE(job.hasJob());
    EXPECT_TRUE(job.ended());
    // This is what a still-running body would see on its next probe.
    EXPECT_TRUE(job.state().jobCancelled(WatchedJob::kDisk));
    const auto record = job.stored(testCase.map);
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["disk"]["serial"], "WD-WCC6Y1KS2U0A");
  }
}

TEST(Watchdog, SilentReadTestFailsWithItsReasonAndLogsOneRow) {
  WatchedJob job("full");
  job.state().withLocked([](StateData& data) {
    // A PASS filed earlier must be replaced by the failure record.
    data.results[WatchedJob::kDisk] = {{"verdict", "PASS"}};
  });
  job.tick(22);  // 44 s
  EXPECT_TRUE(job.hasJob());
  EXPECT_EQ(job.detail(), "Waiting for the drive… no reply for 44 s (gives up at 45 s)");
  EXPECT_EQ(job.log(), "") << "nothing logged while the job runs";

  job.tick();  // 46 s
  ASSERT_TRUE(job.ended());
  EXPECT_FALSE(job.hasJob());
  const auto result = job.stored(&StateData::results);
  EXPECT_EQ(result["mode"], "full");
  EXPECT_EQ(result["verdict"], "FAIL");
  EXPECT_EQ(result["readErrors"], -1);
  EXPECT_EQ(result["reasons"],
            nlohmann::ordered_json::array(
                {"Drive stopped responding during the read test (no reply for 45 seconds) – do "
                 "not resell"}));
  // The watchdog started at clock time zero and gave up 23 periods later, so the span is 46 s.
  EXPECT_EQ(result["seconds"], 46.0);

  const std::string log = job.log();
  ASSERT_TRUE(log.starts_with(kHeader)) << log;
  const std::string rows = log.substr(std::string(kHeader).size());
  EXPECT_EQ(std::ranges::count(rows, '\n'), 1) << rows;
  EXPECT_NE(rows.find(",FAIL,WDC WD10EZEX-08WN4A0,WD-WCC6Y1KS2U0A,1000,SATA,"), std::string::npos)
      << rows;
  // The Scan, Coverage % and Read errors columns: the mode, 0.00 coverage and -1 errors.
  EXPECT_NE(rows.find(",full,0.00,-1,"), std::string::npos) << rows;
}

TEST(Watchdog, LateFinishOfTheStuckBodyIsRefusedAndTheDriveIsFree) {
  WatchedJob job("quick");
  job.tick(23);
  ASSERT_TRUE(job.ended());

  // The body returns from its blocked read long after.
  auto& state = job.state();
  EXPECT_TRUE(state.jobCancelled(WatchedJob::kDisk));
  // The resumed body's progress calls; the checks below show they neither bring the job back nor
  // keep a new one from starting.
  state.setJob(WatchedJob::kDisk, "Reading", "120 MB/s", 80);
  state.touchIO(WatchedJob::kDisk);
  bool filed = false;
  // finishJob refuses the old generation and never runs the filer, so the watchdog's FAIL stands.
  EXPECT_FALSE(state.finishJob(WatchedJob::kDisk, job.generation(), [&filed](StateData& data) {
    data.results[WatchedJob::kDisk] = {{"verdict", "PASS"}};
    filed = true;
  }));
  EXPECT_FALSE(filed);
  EXPECT_EQ(job.stored(&StateData::results)["verdict"], "FAIL");
  EXPECT_FALSE(job.hasJob());
  EXPECT_TRUE(state.startJob(WatchedJob::kDisk, "full", "Starting"));
}

TEST(Watchdog, NoticeCountsWholeSecondsOfSilenceUntilTheNextReport) {
  const struct {
    std::chrono::milliseconds lastReport;  // into the watchdog's first period
    int periods;
    int shownSeconds;
  } cases[] = {
      {0ms, 5, 10}, {1000ms, 5, 9}, {1000ms, 6, 11}, {500ms, 6, 11}, {1500ms, 4, 6},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.shownSeconds);
    WatchedJob job("bench");
    job.within(testCase.lastReport);
    // setJob counts as a report and restarts the silence; with a report at 1000 ms and 5 periods,
    // the check at 10 s sees 9 s.
    job.state().setJob(WatchedJob::kDisk, "Sequential read", "", 10);
    job.tick(testCase.periods);
    // Silence is cut to whole seconds: a report at 500 ms checked at 12 s shows 11, and one at
    // 1500 ms checked at 8 s shows 6, since 6.5 s is over the 6 s notice.
    EXPECT_EQ(job.detail(), "Waiting for the drive… no reply for " +
                                std::to_string(testCase.shownSeconds) + " s (gives up at 45 s)");

    // The body's next report replaces the notice, and the next check leaves it.
    job.state().setJob(WatchedJob::kDisk, "Sequential read", "512 MB/s", 20);
    // The check after the new report sees only 2 s of silence, under the notice threshold.
    job.tick();
    EXPECT_EQ(job.detail(), "512 MB/s");
  }
}

TEST(Watchdog, SignsOfLifeKeepAJobAliveForAnyLength) {
  // A self-test polls the drive once a minute; a benchmark reports every few
  // seconds.
  const struct {
    const char* mode;
    int periodsBetweenSigns;
  } cases[] = {{"selftest-extended", 30}, {"bench", 3}};
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.mode);
    WatchedJob job(testCase.mode);
    // A self-test signs every 60 s, well inside 180; a bench every 6 s, too short even for a
    // notice; ten signs carry the self-test to 600 s.
    for (int sign = 0; sign < 10; ++sign) {
      job.tick(testCase.periodsBetweenSigns);
      job.state().touchIO(WatchedJob::kDisk);
    }
    EXPECT_TRUE(job.hasJob());
    EXPECT_FALSE(job.ended());
  }
}

TEST(Watchdog, FinishedJobEndsItsWatchdogAtTheNextCheck) {
  WatchedJob job("quick");
  job.tick();
  ASSERT_TRUE(job.state().finishJob(WatchedJob::kDisk, job.generation(), [](StateData& data) {
    data.results[WatchedJob::kDisk] = {{"verdict", "PASS"}};
  }));
  // The watchdog is asleep when the job finishes, so it only notices at its next wake.
  EXPECT_FALSE(job.ended());
  job.tick();
  EXPECT_TRUE(job.ended());
  EXPECT_EQ(job.stored(&StateData::results)["verdict"], "PASS");
  // A normal finish leaves the watchdog with nothing to log.
  EXPECT_EQ(job.log(), "");
}

TEST(Watchdog, NewJobOnTheSameDriveIsNotWatchedByTheOldWatchdog) {
  WatchedJob job("quick");
  job.tick();
  auto& state = job.state();
  ASSERT_TRUE(state.finishJob(WatchedJob::kDisk, job.generation(), [](StateData&) {}));
  // A new generation on the same drive, so the old watchdog's ticket no longer matches.
  const auto next = state.startJob(WatchedJob::kDisk, "full", "Starting");
  ASSERT_TRUE(next);
  ASSERT_NE(*next, job.generation());

  job.tick();
  EXPECT_TRUE(job.ended());
  // With its watchdog gone, no amount of silence fails the new job.
  job.clock().advance(120s);
  EXPECT_TRUE(state.busy(WatchedJob::kDisk));
  EXPECT_EQ(job.detail(), "");
  EXPECT_TRUE(job.stored(&StateData::results).is_null());
}

}  // namespace
}  // namespace kel::jobs
