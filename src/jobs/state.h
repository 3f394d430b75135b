#pragma once
// The job registry and the results state: which drives have a job running,
// what each job is doing, and the latest result of every kind for every
// drive. One State per process, under one lock.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace kel::jobs {

// Numbers the jobs of the process: 1 for the first, never used twice, so a
// late call of a job that was given up on cannot touch its successor's result.
using Generation = std::uint64_t;

// A running job, as the page follows it.
struct Job {
  int disk = 0;
  std::string mode;     // kind of job: "quick", "erase-overwrite", "part-format", ...
  std::string phase;    // what the job does now, a short sentence for the user
  double progress = 0;  // percent, 0 to 100
  std::string detail;   // second line for the user: speed, counts, time left, stall notice
  std::string error;    // a problem to show while the job is still registered
  std::chrono::system_clock::time_point started;
  nlohmann::ordered_json live;  // the job's live data; null until it publishes some
  // Not sent to the page.
  Generation gen = 0;
  bool cancel = false;                  // asks the job to stop; the job ends itself
  platform::Clock::TimePoint lastIO{};  // last sign of life of the drive, for stall limits
};

// {"disk", "mode", "phase", "progress", "detail", "error", "started", "live"}.
void to_json(nlohmann::ordered_json& out, const Job& job);

// The latest record of one kind per drive, keyed by drive number. The result
// records are kept as the JSON their jobs store; a job builds its record on its
// own worker and hands it over in finishJob's store function.
using ResultMap = std::map<int, nlohmann::ordered_json>;

// Everything the State lock guards.
struct StateData {
  ResultMap results;    // read tests
  ResultMap fakes;      // fake-capacity checks
  ResultMap selfTests;  // the drives' own self-tests
  ResultMap erases;
  ResultMap benches;
  ResultMap sustains;       // sustained-write tests
  ResultMap surfaces;       // surface scans
  ResultMap partOps;        // partition operations
  ResultMap deltas;         // health changes over a job
  ResultMap burns;          // burn-ins
  ResultMap refreshes;      // data refreshes
  ResultMap trims;          // TRIM runs
  std::map<int, Job> jobs;  // running jobs only; at most one per drive
  Generation jobSeq = 0;    // the last generation handed out
};

// All operations may be called from any thread. Each holds the lock for its
// whole duration and calls nothing outside the State while holding it, except
// the function given to finishJob or withLocked. Operations that name a drive
// without a job do nothing (or answer as documented).
class State {
 public:
  // Times are read from `clock`: wallNow for `started`, now for `lastIO`.
  explicit State(platform::Clock& clock);

  // Registers a job on `disk` with its first phase and answers its generation;
  // nothing when the drive already has a job (the busy rule: one job per drive,
  // whatever its kind; jobs on different drives run side by side).
  std::optional<Generation> startJob(int disk, std::string mode, std::string phase);
  // A progress report; it also counts as a sign of life.
  void setJob(int disk, std::string phase, std::string detail, double progress);
  void jobError(int disk, std::string text);
  // A completed device operation: the drive is alive.
  void touchIO(int disk);
  void publishLive(int disk, nlohmann::ordered_json value);
  // True when the job was asked to stop, and when the drive has no job any
  // more (the watchdog gave up on it, or it was never there).
  bool jobCancelled(int disk) const;
  // jobCancelled(disk) as a probe for the job body. The State must outlive it.
  std::function<bool()> cancelFn(int disk);
  // When the drive's job is still the one with `generation`: runs `store`
  // (which puts the result record into its map), removes the job and answers
  // true, all under one hold of the lock. Otherwise changes nothing and
  // answers false: the watchdog already declared the job failed and stored
  // its own record, which a late result must not replace.
  bool finishJob(int disk, Generation generation, const std::function<void(StateData&)>& store);
  bool busy(int disk) const;
  // At least one job runs.
  bool isRunning() const;

  // Forgets the old results of every drive without a job; a drive whose job
  // still runs keeps its results, so the job finds its place when it ends.
  // Health changes and jobs stay.
  void clearResults();
  // Asks the job on `disk` to stop, or every job when no drive is given.
  void cancelJobs(std::optional<int> disk);

  // The whole state as the page reads it: the thirteen maps, keyed by drive
  // number in decimal, in a fixed order. There is no "running" key: a job runs
  // exactly while "jobs" lists it. The copy is taken under the lock, so the
  // caller encodes and sends it without holding anything.
  nlohmann::ordered_json statusJson() const;

  // Runs `action` on the data under the lock, for work that must see and
  // change the state in one step (the watchdog's check, store and removal).
  // `action` must not touch a device, run a process or call back into the
  // State.
  template <class Action>
  auto withLocked(Action&& action) {
    const std::lock_guard lock(m_mutex);
    return action(m_data);
  }
  template <class Action>
  auto withLocked(Action&& action) const {
    const std::lock_guard lock(m_mutex);
    return action(m_data);
  }

 private:
  platform::Clock& m_clock;
  mutable std::mutex m_mutex;
  StateData m_data;
};

}  // namespace kel::jobs
