/*
 * Wraps one raw read in the job's cancel check and watchdog touches, and reduces the reader's
 * outcome to a ReadStep.
 */
#include "drivetests/hooked_read.h"

namespace kel::drivetests {

ReadStep hookedRead(drives::RawReader& reader, const ReadHooks& hooks, std::span<std::byte> buffer,
                    std::int64_t offset) {
  if (hooks.cancelled()) return ReadStep::kCancelled;
  hooks.touch();
  const drives::ReadOutcome outcome = reader.readAt(buffer, static_cast<std::uint64_t>(offset));
  hooks.touch();
  // A short count with no error is still a failure.
  return !outcome.error && outcome.count == buffer.size() ? ReadStep::kRead : ReadStep::kFailed;
}

}  // namespace kel::drivetests
