/*
 * Implements the State. Each operation takes m_mutex for its whole run and works on m_data, the
 * one StateData of the process. Jobs are keyed by drive number, so the busy rule is a lookup in
 * that map. Each job keeps the generation drawn from jobSeq, and finishJob accepts only a call
 * that carries it. kResultMaps names the twelve result maps once, so statusJson and clearResults
 * walk them in one fixed order. to_json and byDrive turn the jobs and maps into JSON objects keyed
 * by drive number in decimal.
 */
#include "jobs/state.h"

#include <array>
#include <utility>

#include "app/rfc3339.h"

namespace kel::jobs {
namespace {

// The result maps under their JSON keys, in the order the page receives them.
constexpr std::array<std::pair<const char*, ResultMap StateData::*>, 12> kResultMaps{{
    {"results", &StateData::results},
    {"fakes", &StateData::fakes},
    {"selfTests", &StateData::selfTests},
    {"erases", &StateData::erases},
    {"benches", &StateData::benches},
    {"sustains", &StateData::sustains},
    {"surfaces", &StateData::surfaces},
    {"partOps", &StateData::partOps},
    {"deltas", &StateData::deltas},
    {"burns", &StateData::burns},
    {"refreshes", &StateData::refreshes},
    {"trims", &StateData::trims},
}};

template <class Value>
nlohmann::ordered_json byDrive(const std::map<int, Value>& map) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  // std::map walks the drives in ascending number and ordered_json keeps insertion order, so
  // drives 2 and 10 come out as "2" then "10".
  for (const auto& [disk, value] : map) object[std::to_string(disk)] = value;
  return object;
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const Job& job) {
  // The key order here is the order the page receives; gen, cancel and lastIO are left out.
  out = nlohmann::ordered_json{
      {"disk", job.disk},
      {"mode", job.mode},
      {"phase", job.phase},
      {"progress", job.progress},
      {"detail", job.detail},
      {"error", job.error},
      {"started", app::rfc3339Local(job.started)},
      {"live", job.live},
  };
}

State::State(platform::Clock& clock) : m_clock(clock) {}

std::optional<Generation> State::startJob(int disk, std::string mode, std::string phase) {
  // The clocks are read before the lock is taken, which keeps the rule that nothing outside the
  // State runs under the lock; a refused start still reads them.
  const auto started = m_clock.wallNow();
  const auto now = m_clock.now();
  const std::lock_guard lock(m_mutex);
  if (m_data.jobs.contains(disk)) return std::nullopt;
  // jobSeq only grows after the busy check, so a refused start hands out no number; the first job
  // gets 1.
  const Generation generation = ++m_data.jobSeq;
  m_data.jobs.emplace(disk, Job{.disk = disk,
                                .mode = std::move(mode),
                                .phase = std::move(phase),
                                .started = started,
                                .gen = generation,
                                .lastIO = now});
  return generation;
}

void State::setJob(int disk, std::string phase, std::string detail, double progress) {
  const auto now = m_clock.now();
  const std::lock_guard lock(m_mutex);
  const auto found = m_data.jobs.find(disk);
  // A report for a drive whose job is gone, for example because the watchdog removed it, changes
  // nothing.
  if (found == m_data.jobs.end()) return;
  found->second.phase = std::move(phase);
  found->second.detail = std::move(detail);
  found->second.progress = progress;
  found->second.lastIO = now;
}

void State::jobError(int disk, std::string text) {
  const std::lock_guard lock(m_mutex);
  if (const auto found = m_data.jobs.find(disk); found != m_data.jobs.end()) {
    found->second.error = std::move(text);
  }
}

void State::touchIO(int disk) {
  const auto now = m_clock.now();
  const std::lock_guard lock(m_mutex);
  if (const auto found = m_data.jobs.find(disk); found != m_data.jobs.end()) {
    found->second.lastIO = now;
  }
}

void State::publishLive(int disk, nlohmann::ordered_json value) {
  const std::lock_guard lock(m_mutex);
  if (const auto found = m_data.jobs.find(disk); found != m_data.jobs.end()) {
    found->second.live = std::move(value);
  }
}

bool State::jobCancelled(int disk) const {
  const std::lock_guard lock(m_mutex);
  const auto found = m_data.jobs.find(disk);
  // A drive without a job counts as cancelled, so a body whose job was removed stops at its next
  // probe.
  return found == m_data.jobs.end() || found->second.cancel;
}

std::function<bool()> State::cancelFn(int disk) {
  // Captures `this` and not a copy of the data, so each call reads the current state under the
  // lock.
  return [this, disk] { return jobCancelled(disk); };
}

bool State::finishJob(int disk, Generation generation,
                      const std::function<void(StateData&)>& store) {
  const std::lock_guard lock(m_mutex);
  const auto found = m_data.jobs.find(disk);
  // Comparing the generation as well as the key turns away a late finish from a job that was given
  // up on, even when a newer job now holds the drive.
  if (found == m_data.jobs.end() || found->second.gen != generation) return false;
  store(m_data);
  // By key: `store` is handed all of the data, so the iterator is not ours to
  // trust after it.
  m_data.jobs.erase(disk);
  return true;
}

bool State::busy(int disk) const {
  const std::lock_guard lock(m_mutex);
  return m_data.jobs.contains(disk);
}

bool State::isRunning() const {
  const std::lock_guard lock(m_mutex);
  return !m_data.jobs.empty();
}

void State::clearResults() {
  const std::lock_guard lock(m_mutex);
  for (const auto& [key, member] : kResultMaps) {
    // Health changes are the follow-up of a finished job, not an old result.
    if (member == &StateData::deltas) continue;
    // Keeps the entries of drives that have a running job. With records for drives 1 and 2 and a
    // job on 2, only drive 1's record is erased.
    std::erase_if(m_data.*member,
                  [this](const auto& entry) { return !m_data.jobs.contains(entry.first); });
  }
}

void State::cancelJobs(std::optional<int> disk) {
  const std::lock_guard lock(m_mutex);
  for (auto& [jobDisk, job] : m_data.jobs) {
    // Only sets the flag; each job stays registered until its own body or the watchdog removes it.
    if (!disk || *disk == jobDisk) job.cancel = true;
  }
}

nlohmann::ordered_json State::statusJson() const {
  const std::lock_guard lock(m_mutex);
  nlohmann::ordered_json status = nlohmann::ordered_json::object();
  // The twelve result maps come first and jobs last, which gives the thirteen keys.
  for (const auto& [key, member] : kResultMaps) status[key] = byDrive(m_data.*member);
  status["jobs"] = byDrive(m_data.jobs);
  return status;
}

}  // namespace kel::jobs
