#pragma once
// Making sure an action reaches the drive the user means. Windows disk numbers
// move when drives are unplugged and plugged in, so another drive can sit at
// the number the screen still shows for the old one. Before the heaviest
// actions the drive at that number is asked what it is now, and its answers
// are compared with what the drive list recorded.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "drives/disk.h"
#include "platform/platform.h"
#include "platform/result.h"

namespace kel::jobs {

// One comparison between the drive list and the hardware.
struct IDCheck {
  std::string name;
  std::string expected;  // what the drive list recorded
  std::string found;     // what the hardware reports now
  bool ok = false;
};

// {"name", "expected", "found", "ok"}.
void to_json(nlohmann::ordered_json& out, const IDCheck& check);

// The answer of a hardware comparison.
struct IDVerify {
  bool ok = false;  // every check passed
  int disk = -1;    // the drive number; -1 when none was given
  // In the order of compareIdentity; none when no comparison could be made.
  std::optional<std::vector<IDCheck>> checks;
  std::string error;  // why no comparison could be made
};

// {"ok", "disk", "checks" (null when none), "error" (left out when empty)}.
void to_json(nlohmann::ordered_json& out, const IDVerify& verify);

// What the drive at the listed number reports now.
struct HardwareIdentity {
  std::string serial;  // device descriptor texts
  std::string product;
  std::int64_t size = -1;  // -1 when the size query failed
  // The first two logical sectors (of the listed record's sector size when
  // that is 512 or 4096, else of 512 bytes), where a partition table keeps
  // its ID.
  std::span<const std::byte> firstSectors;
  bool holdsWindows = false;
};

// The pure comparison, in this order: size (always); the serial and the model
// from the device descriptor (each only when either side has a text, compared
// without control characters, white space or letter case); the partition-table
// ID (always; two missing IDs are equal); not the Windows drive (always). `ok`
// is true when every check passed.
//
// The drive record does not carry the partition map yet, so the listed
// partition-table ID is always "no partition table" for now, and a drive with
// a partition table fails that check.
IDVerify compareIdentity(const HardwareIdentity& found, const drives::Disk& listed);

// Opens the drive at the listed number without data access for its descriptor
// and size, reads its first two logical sectors, asks which drive holds
// Windows, and compares. A drive that cannot be opened, identified or read
// gives no checks and an error text, never a pass. Reads nothing else and
// writes nothing.
IDVerify verifyIdentity(platform::Platform& platform, const drives::Disk& listed);

// verifyIdentity as one sentence for an error answer: why the comparison could
// not be made, or which checks failed. Nothing when every check passed.
Result<void> verifyOrError(platform::Platform& platform, const drives::Disk& listed);

}  // namespace kel::jobs
