/*
 * Tests the State on a manual clock, so the times stored in jobs are exact and can be compared.
 * The fixture's lastIO helper reads the sign-of-life field through withLocked, because statusJson
 * does not send it. The tests cover the status layout, the busy rule, the numbering of
 * generations, reports for drives without a job, finishing, the dropping of late finishes,
 * cancelling, clearing results and simultaneous starts on one drive.
 */
#include "jobs/state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/rfc3339.h"
#include "platform/clocks.h"

namespace kel::jobs {
namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;

// The keys statusJson must give, in order: the twelve result maps, then "jobs".
const char* const kStatusKeys[] = {"results",   "fakes",    "selfTests", "erases", "benches",
                                   "sustains",  "surfaces", "partOps",   "deltas", "burns",
                                   "refreshes", "trims",    "jobs"};

class StateTest : public ::testing::Test {
 protected:
  platform::ManualClock m_clock;
  State m_state{m_clock};

  platform::Clock::TimePoint lastIO(int disk) {
    // jobs.at throws when the drive has no job, so this is only called for a registered drive.
    return m_state.withLocked([disk](const StateData& data) { return data.jobs.at(disk).lastIO; });
  }
};

TEST_F(StateTest, FreshStateAnswersThirteenEmptyMapsInOrder) {
  const auto status = m_state.statusJson();
  ASSERT_EQ(status.size(), std::size(kStatusKeys));
  std::size_t index = 0;
  for (const auto& [key, value] : status.items()) {
    SCOPED_TRACE(key);
    EXPECT_EQ(key, kStatusKeys[index++]);
    EXPECT_TRUE(value.is_object());
    EXPECT_TRUE(value.empty());
  }
  // Every empty map must be encoded as an empty object; a map left as null would show up here.
  EXPECT_EQ(status.dump().find("null"), std::string::npos);
  EXPECT_FALSE(m_state.isRunning());
}

TEST_F(StateTest, StartedJobIsListedAsThePageSeesIt) {
  // Advancing first moves the clock off its starting value, so the "started" field shows that
  // startJob really read the clock.
  m_clock.advance(90s);
  const auto registeredAt = m_clock.wallNow();
  const auto generation = m_state.startJob(3, "quick", "Starting");
  ASSERT_TRUE(generation);
  EXPECT_EQ(*generation, 1u);

  const auto jobs = m_state.statusJson()["jobs"];
  ASSERT_EQ(jobs.size(), 1u);
  const ordered_json expected = {{"disk", 3},
                                 {"mode", "quick"},
                                 {"phase", "Starting"},
                                 {"progress", 0.0},
                                 {"detail", ""},
                                 {"error", ""},
                                 {"started", app::rfc3339Local(registeredAt)},
                                 {"live", nullptr}};
  EXPECT_EQ(jobs["3"], expected);
  EXPECT_EQ(jobs["3"].dump(), expected.dump());  // the same keys in the same order
  // Registration sets lastIO from the clock's monotonic now.
  EXPECT_EQ(lastIO(3), m_clock.now());
  EXPECT_TRUE(m_state.busy(3));
  EXPECT_FALSE(m_state.busy(2));
  EXPECT_TRUE(m_state.isRunning());
  EXPECT_FALSE(m_state.jobCancelled(3));
}

TEST_F(StateTest, BusyDriveRefusesASecondJobOfAnyKindAndKeepsTheFirst) {
  ASSERT_TRUE(m_state.startJob(1, "quick", "Starting"));
  EXPECT_FALSE(m_state.startJob(1, "erase-overwrite", "Starting"));
  EXPECT_EQ(m_state.statusJson()["jobs"]["1"]["mode"], "quick");
  // The refusal handed out no generation.
  EXPECT_EQ(m_state.startJob(2, "erase-overwrite", "Starting"), Generation{2});
  EXPECT_EQ(m_state.statusJson()["jobs"].size(), 2u);
}

TEST_F(StateTest, GenerationsGrowAcrossJobsAndDrives) {
  const auto first = m_state.startJob(1, "quick", "Starting");
  ASSERT_TRUE(first);
  ASSERT_TRUE(m_state.finishJob(1, *first, [](StateData&) {}));
  EXPECT_EQ(m_state.startJob(2, "bench", "Starting benchmark"), Generation{2});
  // Generations count across drives: drive 1's second job gets 3, not 2.
  EXPECT_EQ(m_state.startJob(1, "full", "Starting"), Generation{3});
}

TEST_F(StateTest, ProgressReportsAndDeviceOperationsAreSignsOfLife) {
  ASSERT_TRUE(m_state.startJob(4, "bench", "Starting benchmark"));
  m_clock.advance(5s);
  // A progress report moves lastIO to the advanced time, as a sign of life.
  m_state.setJob(4, "Sequential read", "512 MB/s", 12.5);
  EXPECT_EQ(lastIO(4), m_clock.now());
  m_clock.advance(3s);
  m_state.touchIO(4);
  EXPECT_EQ(lastIO(4), m_clock.now());
  // jobError and publishLive only change their own fields and leave lastIO alone.
  m_state.jobError(4, "Could not open the drive");
  m_state.publishLive(4, {{"mbps", 512}});

  const auto job = m_state.statusJson()["jobs"]["4"];
  EXPECT_EQ(job["phase"], "Sequential read");
  EXPECT_EQ(job["detail"], "512 MB/s");
  EXPECT_EQ(job["progress"], 12.5);
  EXPECT_EQ(job["error"], "Could not open the drive");
  EXPECT_EQ(job["live"], (ordered_json{{"mbps", 512}}));
}

TEST_F(StateTest, ReportsForADriveWithoutAJobChangeNothing) {
  ASSERT_TRUE(m_state.startJob(1, "quick", "Starting"));
  const auto signOfLife = lastIO(1);
  const struct {
    const char* name;
    std::function<void(State&)> call;
  } calls[] = {
      {"setJob", [](State& state) { state.setJob(7, "Reading", "", 50); }},
      {"jobError", [](State& state) { state.jobError(7, "failed"); }},
      {"touchIO", [](State& state) { state.touchIO(7); }},
      {"publishLive",
       [](State& state) {
         state.publishLive(7, {{"x", 1}});
       }},
      {"cancelJobs", [](State& state) { state.cancelJobs(7); }},
  };
  const auto before = m_state.statusJson();
  // The clock moves, so any call that wrongly touched drive 1's lastIO would show up in the
  // comparison.
  m_clock.advance(1s);
  for (const auto& call : calls) {
    SCOPED_TRACE(call.name);
    call.call(m_state);
    EXPECT_EQ(m_state.statusJson(), before);
    EXPECT_FALSE(m_state.busy(7));
    // cancelJobs(7) must not set the flag of drive 1's job.
    EXPECT_FALSE(m_state.jobCancelled(1));
    EXPECT_EQ(lastIO(1), signOfLife);
  }
}

TEST_F(StateTest, FinishedJobStoresItsResultAndFreesTheDrive) {
  const auto generation = m_state.startJob(2, "quick", "Starting");
  ASSERT_TRUE(generation);
  EXPECT_TRUE(m_state.finishJob(2, *generation, [](StateData& data) {
    data.results[2] = {{"verdict", "PASS"}};
  }));
  EXPECT_FALSE(m_state.busy(2));
  EXPECT_FALSE(m_state.isRunning());
  const auto status = m_state.statusJson();
  EXPECT_TRUE(status["jobs"].empty());
  EXPECT_EQ(status["results"]["2"]["verdict"], "PASS");

  // A newer result of the same kind replaces the older one.
  const auto next = m_state.startJob(2, "full", "Starting");
  ASSERT_TRUE(next);
  ASSERT_TRUE(m_state.finishJob(2, *next, [](StateData& data) {
    data.results[2] = {{"verdict", "WARN"}};
  }));
  // The map holds one record per drive, so the second finish replaced the first record rather than
  // adding one.
  EXPECT_EQ(m_state.statusJson()["results"], (ordered_json{{"2", {{"verdict", "WARN"}}}}));
}

TEST_F(StateTest, JobGivenUpOnStopsAndItsLateResultIsDropped) {
  const auto stuck = m_state.startJob(1, "quick", "Starting");
  ASSERT_TRUE(stuck);
  const auto stillRunning = m_state.cancelFn(1);
  // cancelFn reads the state on every call, so this same probe turns true once the job is removed.
  EXPECT_FALSE(stillRunning());

  // What the watchdog does in one hold of the lock: its own record, job gone.
  m_state.withLocked([](StateData& data) {
    data.results[1] = {{"verdict", "FAIL"}};
    data.jobs.erase(1);
  });
  EXPECT_TRUE(m_state.jobCancelled(1));
  EXPECT_TRUE(stillRunning());
  bool stored = false;
  // The job is gone, so finishJob answers false without running the store function, and the
  // watchdog's FAIL stays.
  EXPECT_FALSE(m_state.finishJob(1, *stuck, [&stored](StateData&) { stored = true; }));
  EXPECT_FALSE(stored);
  EXPECT_EQ(m_state.statusJson()["results"]["1"]["verdict"], "FAIL");

  // A new job on the freed drive is not the stuck one, whatever the late body calls.
  const auto fresh = m_state.startJob(1, "full", "Starting");
  ASSERT_TRUE(fresh);
  // The stuck job's generation 1 does not match the fresh job's 2, so the fresh job stays
  // registered.
  EXPECT_FALSE(m_state.finishJob(1, *stuck, [](StateData&) {}));
  EXPECT_TRUE(m_state.busy(1));
  EXPECT_TRUE(m_state.finishJob(1, *fresh, [](StateData&) {}));
}

TEST_F(StateTest, CancelAsksEveryJobOrTheNamedDrivesJob) {
  const struct {
    const char* name;
    std::optional<int> disk;
    bool firstCancelled;
    bool secondCancelled;
  } cases[] = {
      {"every job", std::nullopt, true, true},
      {"drive 2", 2, false, true},
      {"a drive without a job", 9, false, false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Each case gets a State of its own, because cancel flags are never cleared.
    State state(m_clock);
    ASSERT_TRUE(state.startJob(1, "quick", "Starting"));
    ASSERT_TRUE(state.startJob(2, "erase-overwrite", "Starting"));
    state.cancelJobs(testCase.disk);
    EXPECT_EQ(state.jobCancelled(1), testCase.firstCancelled);
    // The probe from cancelFn gives the same answer as jobCancelled.
    EXPECT_EQ(state.cancelFn(2)(), testCase.secondCancelled);
    // Cancelling only asks: the jobs stay until they end themselves.
    EXPECT_TRUE(state.busy(1));
    EXPECT_TRUE(state.busy(2));
  }
}

TEST_F(StateTest, ClearKeepsTheResultsOfDrivesWithARunningJobAndAllHealthChanges) {
  // Every result map gets records for drives 1 and 2 before any job starts.
  m_state.withLocked([](StateData& data) {
    for (ResultMap* map :
         {&data.results, &data.fakes, &data.selfTests, &data.erases, &data.benches, &data.sustains,
          &data.surfaces, &data.partOps, &data.deltas, &data.burns, &data.refreshes, &data.trims}) {
      (*map)[1] = {{"old", true}};
      (*map)[2] = {{"old", true}};
    }
  });
  ASSERT_TRUE(m_state.startJob(2, "quick", "Starting"));
  m_state.clearResults();

  const auto status = m_state.statusJson();
  for (const auto& [key, value] : status.items()) {
    SCOPED_TRACE(key);
    if (key == "jobs") {
      EXPECT_TRUE(value.contains("2"));
    } else if (key == "deltas") {
      // Health changes are kept for both drives.
      EXPECT_EQ(value.size(), 2u);
    } else {
      // Only drive 2, whose job is running, keeps its records.
      EXPECT_EQ(value, (ordered_json{{"2", {{"old", true}}}}));
    }
  }
}

TEST_F(StateTest, OneOfManySimultaneousStartsOnADriveIsAccepted) {
  constexpr int kThreads = 8;
  std::atomic<int> accepted{0};
  std::vector<std::thread> threads;
  for (int index = 0; index < kThreads; ++index) {
    threads.emplace_back([this, &accepted] {
      // startJob checks and inserts under one hold of the lock, so exactly one thread is accepted.
      if (m_state.startJob(5, "quick", "Starting")) ++accepted;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(accepted.load(), 1);
  // jobSeq is 1, which shows that the seven refused starts handed out no generation.
  EXPECT_EQ(m_state.withLocked([](const StateData& data) { return data.jobSeq; }), 1u);
}

}  // namespace
}  // namespace kel::jobs
