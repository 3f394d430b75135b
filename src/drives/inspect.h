#pragma once
// Inspection of one listed drive, bounded in time.

#include <chrono>

#include "drives/disk.h"
#include "platform/platform.h"

namespace kel::drives {

// How long a drive may take to answer its inspection before it is listed as
// unresponsive.
inline constexpr std::chrono::seconds kInspectionLimit{25};

inline constexpr const char* kUnresponsiveError =
    "Drive stopped responding when asked for its SMART/health data – a common sign of a "
    "failing drive";

// Reads everything the program learns from the drive itself, in place. The read
// runs on a worker of its own; when it has not finished after kInspectionLimit
// on the platform's clock the drive is marked unresponsive and the worker is
// left to finish on its own copy, which nobody reads.
void inspectDisk(platform::Platform& platform, Disk& disk);

struct FreshDisk {
  Disk disk;
  // True only when the new record has health data, the same size and, when the
  // old one had a device serial, the same device serial: the same drive.
  bool sameDrive = false;
};

// Re-reads one drive after a test.
FreshDisk freshDisk(platform::Platform& platform, const Disk& old);

}  // namespace kel::drives
