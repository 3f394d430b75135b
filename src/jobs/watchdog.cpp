#include "jobs/watchdog.h"

#include <optional>
#include <string>
#include <string_view>

#include "jobs/watchdog_records.h"

namespace kel::jobs {
namespace {

using std::chrono::seconds;

// A stall is declared between the limit and the limit plus one period after
// the last sign of life.
constexpr seconds kPeriod{2};

struct StallLimits {
  seconds giveUp;                 // silence longer than this fails the job
  std::optional<seconds> notice;  // silence longer than this is shown to the user
};

StallLimits stallLimits(std::string_view mode) {
  // A drive's own self-test may keep it from answering between two polls of
  // the job, and a refresh rewrites slowly on a weak drive; neither silence
  // needs explaining to the user.
  if (mode.starts_with("selftest")) return {.giveUp = seconds(180)};
  if (mode == "refresh") return {.giveUp = seconds(90)};
  return {.giveUp = seconds(45), .notice = seconds(6)};
}

std::string stallNotice(seconds silence, seconds giveUp) {
  return "Waiting for the drive… no reply for " + std::to_string(silence.count()) +
         " s (gives up at " + std::to_string(giveUp.count()) + " s)";
}

enum class Check { keepWatching, jobEnded, jobFailed };

}  // namespace

void watchdog(State& state, platform::Clock& clock, const std::filesystem::path& dataFolder,
              const JobTicket& ticket) {
  const int disk = ticket.disk.number;
  const StallLimits limits = stallLimits(ticket.mode);
  const auto startedAt = clock.now();
  const auto startedWall = clock.wallNow();
  StallFailure failure;
  for (;;) {
    clock.sleepFor(kPeriod);
    const auto now = clock.now();
    const auto nowWall = clock.wallNow();
    const Check check = state.withLocked([&](StateData& data) {
      const auto found = data.jobs.find(disk);
      if (found == data.jobs.end() || found->second.gen != ticket.generation) {
        return Check::jobEnded;
      }
      Job& job = found->second;
      const auto silence = now - job.lastIO;
      if (silence > limits.giveUp) {
        // Stored and removed in the same hold of the lock as the check, so a
        // body that finishes at this moment either wins or is refused. With
        // its job gone the body's cancel probe answers true, and it stops.
        const StallSpan span{
            .started = startedWall,
            .finished = nowWall,
            .seconds = std::chrono::duration<double>(now - startedAt).count(),
        };
        failure = stallFailure(ticket, span);
        (data.*failure.map)[disk] = failure.record;
        data.jobs.erase(found);
        return Check::jobFailed;
      }
      if (limits.notice && silence > *limits.notice) {
        job.detail = stallNotice(std::chrono::duration_cast<seconds>(silence), limits.giveUp);
      }
      return Check::keepWatching;
    });
    if (check == Check::jobEnded) return;
    if (check == Check::jobFailed) {
      if (failure.writeLog) failure.writeLog(dataFolder);
      return;
    }
  }
}

}  // namespace kel::jobs
