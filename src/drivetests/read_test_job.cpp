#include "drivetests/read_test_job.h"

#include <chrono>
#include <string>
#include <utility>

#include "drives/raw_reader.h"
#include "drivetests/counted_read.h"
#include "drivetests/read_phases.h"
#include "drivetests/read_plan.h"
#include "drivetests/read_progress.h"
#include "drivetests/repeat_check.h"
#include "drivetests/test_log.h"
#include "drivetests/verdict.h"

namespace kel::drivetests {
namespace {

// Every phase of the test, from the open on; leaves in `result` what it
// measured, also when it stops early.
void readDrive(const ReadTestServices& services, TestResult& result) {
  const int disk = result.disk.number;
  if (result.disk.size < kMinTestSize) {
    result.readErrors = -1;
    return;
  }
  // Closed on every way out of this function.
  auto reader = drives::openRaw(services.devices, disk);
  if (!reader) {
    services.state.jobError(disk, "Could not open drive for reading: " + reader.error().message);
    result.readErrors = -1;
    result.reasons.push_back("Drive could not be opened");
    return;
  }

  const ReadHooks hooks{
      .cancelled = [&services, disk] { return services.state.jobCancelled(disk); },
      .touch = [&services, disk] { services.state.touchIO(disk); },
  };
  CountedReads reads(**reader, hooks, result);
  ReadRun run{
      .reads = reads,
      .clock = services.clock,
      .report =
          [&services, disk](const char* phase, std::string detail, double percent) {
            services.state.setJob(disk, phase, std::move(detail), percent);
          },
      .result = result,
  };
  for (const auto phase : {readSequential, readRandom, readSurface}) {
    phase(run);
    if (result.cancelled) return;
  }

  services.state.setJob(disk, kRepeatPhase, "", 99);
  const RepeatFinding repeat = findRepeat(**reader, result.disk.size, hooks);
  result.cancelled = repeat.cancelled;
  if (repeat.period) {
    result.fakeSuspect = true;
    result.fakeNote = repeatNote(*repeat.period);
  }
}

}  // namespace

void runTest(const ReadTestServices& services, const jobs::JobTicket& ticket) {
  const int disk = ticket.disk.number;
  TestResult result{.disk = ticket.disk, .mode = ticket.mode, .started = services.clock.wallNow()};
  services.state.touchIO(disk);

  readDrive(services, result);

  result.finished = services.clock.wallNow();
  result.seconds = std::chrono::duration<double>(result.finished - result.started).count();
  judge(result);
  // Encoded before the lock is taken; the store only moves it in.
  nlohmann::ordered_json record = result;
  const bool filed = services.state.finishJob(
      disk, ticket.generation,
      [&record, disk](jobs::StateData& data) { data.results[disk] = std::move(record); });
  // A job the watchdog gave up on has its own record and log row already.
  if (filed && !result.cancelled) appendTestLog(services.dataFolder, result);
}

}  // namespace kel::drivetests
