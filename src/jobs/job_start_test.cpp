/*
 * Tests JobStarter against a real State on a manual clock and a listing of drives 1 and 2, with
 * worker starters that record their work or fail. Workers runs each piece of work on a joinable
 * thread and counts the starts, so a test can check how many workers were launched and wait for
 * the bodies to end. Gate holds waiting bodies until the test opens it, so a job stays registered
 * while the test looks at the state. The order of the fixture members matters: the State and the
 * list are declared before Workers, so its destructor joins threads that still use them before
 * they go. Each Gate is local to its test, so it opens before the workers are joined.
 */
#include "jobs/job_start.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clocks.h"

namespace kel::jobs {
namespace {

using nlohmann::ordered_json;

// Workers the test joins before the State goes away.
class Workers {
 public:
  ~Workers() { joinAll(); }
  // Waits until every worker started so far has ended.
  void joinAll() {
    // Swaps under the lock and joins outside it, so starter() calls from other threads are not
    // blocked while a body waits; threads added after the swap are left for a later call or the
    // destructor.
    std::vector<std::thread> threads;
    {
      const std::lock_guard lock(m_mutex);
      threads.swap(m_threads);
    }
    for (auto& thread : threads) thread.join();
  }
  StartWorker starter() {
    return [this](std::function<void()> work) -> Result<void> {
      const std::lock_guard lock(m_mutex);
      // The thread starts running `work` at once, and this starter never fails, so every call
      // counts as a start.
      m_threads.emplace_back(std::move(work));
      ++m_started;
      return {};
    };
  }
  std::size_t started() {
    const std::lock_guard lock(m_mutex);
    return m_started;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::thread> m_threads;
  // Counts every start, including threads already joined and swapped out of m_threads.
  std::size_t m_started = 0;
};

// Holds job bodies until the test lets them go; lets them go at the latest
// when the test ends, before the workers are joined.
class Gate {
 public:
  ~Gate() { open(); }
  void open() {
    // call_once lets both the test and the destructor call open; a second set_value on the promise
    // would throw.
    std::call_once(m_once, [this] { m_promise.set_value(); });
  }
  // Bodies keep their own copy, so a body may still wait while the gate goes.
  std::shared_future<void> opened() const { return m_opened; }

 private:
  std::promise<void> m_promise;
  // Declared after m_promise, so the promise exists when its future is taken here.
  std::shared_future<void> m_opened = m_promise.get_future().share();
  std::once_flag m_once;
};

drives::Disk listedDisk(int number, std::string model) {
  drives::Disk disk;
  disk.number = number;
  disk.model = std::move(model);
  disk.serial = "S" + std::to_string(number);
  return disk;
}

class JobStartTest : public ::testing::Test {
 protected:
  JobStartTest() {
    // Only drives 1 and 2 are listed; any other number, such as 9, is unknown to the starter.
    m_disks.store(
        {listedDisk(1, "Samsung SSD 870 EVO 1TB"), listedDisk(2, "WDC WD10EZEX-00BN5A0")});
  }

  // A plan whose body waits at `gate`, then finishes with a result, and
  // hands its ticket to `received`.
  JobPlan waitingPlan(int disk, std::string mode, const Gate& gate,
                      std::promise<JobTicket>* received = nullptr) {
    JobPlan plan;
    plan.disk = disk;
    plan.mode = mode;
    plan.firstPhase = "Starting";
    // The shared future is captured by value, so the body can keep waiting after the Gate object
    // is gone. The ticket is handed over before the wait, so the test knows the body is running
    // while the job is still registered.
    plan.body = [this, opened = gate.opened(), received](JobTicket ticket) {
      if (received != nullptr) received->set_value(ticket);
      opened.wait();
      // Finishing with the ticket's generation follows the body contract. It frees the drive and
      // leaves a record under "results" that the tests read back.
      m_state.finishJob(ticket.disk.number, ticket.generation, [&ticket](StateData& data) {
        data.results[ticket.disk.number] = {{"mode", ticket.mode}};
      });
    };
    return plan;
  }

  platform::ManualClock m_clock;
  State m_state{m_clock};
  drives::DiskList m_disks;
  Workers m_workers;
  JobStarter m_starter{m_state, m_disks, m_workers.starter()};
};

TEST_F(JobStartTest, UnknownDriveIsRefusedBeforeAnyCheck) {
  bool checked = false;
  JobPlan plan;
  plan.disk = 9;
  plan.mode = "quick";
  plan.checks = {[&checked](const drives::Disk&) -> std::optional<Refusal> {
    checked = true;
    return std::nullopt;
  }};
  // Drive 9 is not in the listing, so the lookup refuses before any check, registration or worker.
  plan.body = [](JobTicket) { FAIL() << "the body must not run"; };

  const auto answer = m_starter.start(std::move(plan));
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body, (ordered_json{{"error", "Unknown drive"}}));
  EXPECT_FALSE(checked);
  EXPECT_FALSE(m_state.busy(9));
  EXPECT_EQ(m_workers.started(), 0u);
}

TEST_F(JobStartTest, ChecksRunInOrderOnTheListedDriveAndTheFirstRefusalAnswers) {
  // In each case a different one of the three checks refuses. Only the checks up to that one may
  // run, and release must not run, because it is only for a plan whose checks all passed.
  const struct {
    const char* name;
    std::size_t refusingCheck;
    Refusal refusal;
  } cases[] = {
      {"protected drive", 0, {403, "Windows Disk 1 is protected – nothing was done."}},
      {"wrong confirmation", 1, {400, "The confirmation code does not match – nothing was done."}},
      {"another drive on screen", 2, {409, "This is no longer the drive you looked at"}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::vector<std::size_t> ran;
    bool released = false;
    JobPlan plan;
    plan.disk = 1;
    plan.mode = "erase-overwrite";
    plan.firstPhase = "Starting";
    for (std::size_t index = 0; index < 3; ++index) {
      plan.checks.push_back([&, index](const drives::Disk& disk) -> std::optional<Refusal> {
        // Every check receives drive 1's record as the listing has it.
        EXPECT_EQ(disk.model, "Samsung SSD 870 EVO 1TB");
        ran.push_back(index);
        if (index == testCase.refusingCheck) return testCase.refusal;
        return std::nullopt;
      });
    }
    plan.release = [&released] { released = true; };
    plan.body = [](JobTicket) { FAIL() << "the body must not run"; };

    const auto answer = m_starter.start(std::move(plan));
    EXPECT_EQ(answer.status, testCase.refusal.status);
    EXPECT_EQ(answer.body, (ordered_json{{"error", testCase.refusal.message}}));
    std::vector<std::size_t> expectedRun;
    for (std::size_t index = 0; index <= testCase.refusingCheck; ++index) {
      expectedRun.push_back(index);
    }
    EXPECT_EQ(ran, expectedRun);
    EXPECT_FALSE(released);
    EXPECT_FALSE(m_state.busy(1));
    // The cases share the fixture's State; since no case registers a job, drive 1 is free for the
    // next one.
    EXPECT_EQ(m_workers.started(), 0u);
  }
}

TEST_F(JobStartTest, StartedJobAnswersOkAndItsBodyAndWatchdogGetTheirOwnTickets) {
  Gate gate;
  std::promise<JobTicket> bodyTicket;
  std::promise<JobTicket> watchdogTicket;
  auto plan = waitingPlan(2, "surface-full", gate, &bodyTicket);
  plan.firstPhase = "Starting surface read";
  // This watchdog returns at once, so its worker ends without waiting on the gate.
  plan.watchdog = [&watchdogTicket](JobTicket ticket) { watchdogTicket.set_value(ticket); };

  const auto answer = m_starter.start(std::move(plan));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, (ordered_json{{"ok", true}}));
  const auto job = m_state.statusJson()["jobs"]["2"];
  EXPECT_EQ(job["mode"], "surface-full");
  EXPECT_EQ(job["phase"], "Starting surface read");

  for (auto* ticket : {&bodyTicket, &watchdogTicket}) {
    const JobTicket received = ticket->get_future().get();
    EXPECT_EQ(received.disk.number, 2);
    EXPECT_EQ(received.disk.model, "WDC WD10EZEX-00BN5A0");
    EXPECT_EQ(received.mode, "surface-full");
    // Both tickets carry generation 1, the first that this fresh State hands out.
    EXPECT_EQ(received.generation, 1u);
  }
  // One worker runs the body and one runs the watchdog.
  EXPECT_EQ(m_workers.started(), 2u);

  gate.open();
  // Joining after the gate opens makes sure the body's finishJob has run before the drive is
  // checked.
  m_workers.joinAll();
  EXPECT_FALSE(m_state.busy(2));
  EXPECT_EQ(m_state.statusJson()["results"]["2"]["mode"], "surface-full");
}

TEST_F(JobStartTest, BusyDriveRefusesTheSecondStartAndReleasesWhatItPrepared) {
  Gate gate;
  // The first job holds drive 1 until the gate opens.
  ASSERT_EQ(m_starter.start(waitingPlan(1, "quick", gate)).status, 200);

  int released = 0;
  auto second = waitingPlan(1, "erase-overwrite", gate);
  // A passing check makes the refusal come from the busy rule, after the checks, which is where
  // release applies.
  second.checks = {[](const drives::Disk&) -> std::optional<Refusal> { return std::nullopt; }};
  second.release = [&released] { ++released; };
  const auto answer = m_starter.start(std::move(second));
  EXPECT_EQ(answer.status, 409);
  EXPECT_EQ(answer.body, (ordered_json{{"error", "This drive is already busy with another test"}}));
  EXPECT_EQ(released, 1);
  // Only the first job's worker was started; the refused plan started none.
  EXPECT_EQ(m_workers.started(), 1u);
  EXPECT_EQ(m_state.statusJson()["jobs"]["1"]["mode"], "quick");

  gate.open();
  m_workers.joinAll();
  EXPECT_EQ(m_state.statusJson()["results"]["1"]["mode"], "quick");
}

TEST_F(JobStartTest, JobsOnDifferentDrivesRunSideBySide) {
  Gate gate;
  std::promise<JobTicket> testRunning;
  std::promise<JobTicket> eraseRunning;
  ASSERT_EQ(m_starter.start(waitingPlan(1, "quick", gate, &testRunning)).status, 200);
  ASSERT_EQ(m_starter.start(waitingPlan(2, "erase-overwrite", gate, &eraseRunning)).status, 200);
  // Both bodies are inside their work before either may finish.
  EXPECT_EQ(testRunning.get_future().get().generation, 1u);
  // The generations follow the order of the starts: 1 for drive 1, then 2 for drive 2.
  EXPECT_EQ(eraseRunning.get_future().get().generation, 2u);
  EXPECT_EQ(m_state.statusJson()["jobs"].size(), 2u);

  gate.open();
  m_workers.joinAll();
  EXPECT_FALSE(m_state.isRunning());
  const auto status = m_state.statusJson();
  EXPECT_EQ(status["results"]["1"]["mode"], "quick");
  EXPECT_EQ(status["results"]["2"]["mode"], "erase-overwrite");
}

TEST_F(JobStartTest, WorkerThatCannotBeStartedLeavesNothingBehind) {
  const struct {
    const char* name;
    std::size_t failingWorker;  // 0 the body, 1 the watchdog
    const char* error;
    bool released;
    bool stillRegistered;
  } cases[] = {
      {"no body", 0, "Could not start the job: no thread – nothing was done.", true, false},
      {"no watchdog", 1, "Could not watch the job for stalls: no thread – the job was cancelled.",
       false, true},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Each case gets its own State, because in the watchdog case the job stays registered and
    // would make the next case find drive 1 busy.
    State state(m_clock);
    std::size_t attempts = 0;
    std::vector<std::function<void()>> started;
    JobStarter starter(state, m_disks, [&](std::function<void()> work) -> Result<void> {
      // attempts counts the calls: the first call is the body's and the second the watchdog's, so
      // failingWorker selects which of them fails.
      if (attempts++ == testCase.failingWorker) return Error{.code = 0, .message = "no thread"};
      // Work that is started is only stored, never run, so no body calls finishJob and the state
      // shows only what start did.
      started.push_back(std::move(work));
      return {};
    });
    bool released = false;
    JobPlan plan;
    plan.disk = 1;
    plan.mode = "quick";
    plan.firstPhase = "Starting";
    plan.release = [&released] { released = true; };
    plan.body = [](JobTicket) {};
    plan.watchdog = [](JobTicket) {};

    const auto answer = starter.start(std::move(plan));
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.body, (ordered_json{{"error", testCase.error}}));
    EXPECT_EQ(released, testCase.released);
    // Without a body, the job was taken back. Without a watchdog, it stays registered with cancel
    // set, for the body to end.
    EXPECT_EQ(state.busy(1), testCase.stillRegistered);
    // A body left running is asked to stop.
    EXPECT_TRUE(state.jobCancelled(1));
  }
}

TEST_F(JobStartTest, JobWithoutAWatchdogStartsOnlyItsBody) {
  Gate gate;
  ASSERT_EQ(m_starter.start(waitingPlan(2, "part-format", gate)).status, 200);
  // The plan has no watchdog, so only the body's worker starts.
  EXPECT_EQ(m_workers.started(), 1u);
  gate.open();
  m_workers.joinAll();
  EXPECT_FALSE(m_state.busy(2));
}

}  // namespace
}  // namespace kel::jobs
