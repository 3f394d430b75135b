#pragma once
// One read of the drive on behalf of a job: the job is asked whether it was
// cancelled before the read, and hears a sign of life before and after it.

#include <cstdint>
#include <functional>
#include <span>

#include "drives/raw_reader.h"

namespace kel::drivetests {

// What a read run asks of its job around every read.
struct ReadHooks {
  // True stops the run before the read.
  std::function<bool()> cancelled;
  // For the stall watchdog, before and after every read, so a read that never
  // returns shows as silence.
  std::function<void()> touch;
};

enum class ReadStep {
  kRead,       // the whole buffer was read
  kFailed,     // the drive refused or fell short
  kCancelled,  // the job was cancelled; nothing was read
};

ReadStep hookedRead(drives::RawReader& reader, const ReadHooks& hooks, std::span<std::byte> buffer,
                    std::int64_t offset);

}  // namespace kel::drivetests
