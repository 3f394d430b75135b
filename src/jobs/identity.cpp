/*
 * Checks that the drive now at a listed Windows disk number is the drive the list recorded.
 * verifyIdentity gathers a HardwareIdentity through two separate opens: first a handle with no
 * access rights for the descriptor texts and the size, then a raw reader for the first two logical
 * sectors. It then asks which disk holds Windows and passes everything to compareIdentity, which
 * builds the checks in a fixed order. verifyOrError turns the outcome into one refusal sentence,
 * and the to_json overloads give the same outcome as JSON.
 */
#include "jobs/identity.h"

#include <utility>

#include "drives/aligned_buf.h"
#include "drives/device_access.h"
#include "drives/device_descriptor.h"
#include "drives/disk_size.h"
#include "drives/fmt_bytes.h"
#include "drives/identify.h"
#include "drives/ioctl_layouts.h"
#include "drives/partition_table_id.h"
#include "drives/raw_reader.h"
#include "drives/system_drive.h"

namespace kel::jobs {
namespace {

constexpr const char* kNoPartitionTable = "no partition table";
constexpr const char* kNotWindowsDrive = "not the Windows drive";

// Sector sizes other than these are taken for a driver's mistake.
std::size_t sectorSizeOf(const drives::Disk& listed) {
  // A listed sector size of 520, say, falls back to 512, so the read covers 1024 bytes; the same
  // choice sizes both the read and the partition-ID lookup.
  return listed.logicalSector == 512 || listed.logicalSector == 4096
             ? static_cast<std::size_t>(listed.logicalSector)
             : 512;
}

std::string sizeText(std::int64_t bytes) {
  return drives::fmtBytes(bytes) + " (" + std::to_string(bytes) + " bytes)";
}

// Bridges pad, space and case identity texts differently from one query to
// the next; what remains must match.
std::string comparable(std::string_view text) {
  std::string kept;
  // After cleanID, spaces are dropped and a–z is folded to upper case, so "SSD 860EVO" and "ssd
  // 860 evo" both become "SSD860EVO".
  for (const char character : drives::cleanID(text)) {
    if (character == ' ') continue;  // the other white space is control characters
    kept +=
        character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
  }
  return kept;
}

void addTextCheck(std::vector<IDCheck>& checks, const char* name, const std::string& expected,
                  const std::string& found) {
  // No check is added when neither side has a text. When only one side has a text, the check fails
  // unless that text reduces to nothing under comparable.
  if (expected.empty() && found.empty()) return;
  checks.push_back({.name = name,
                    .expected = expected,
                    .found = found,
                    .ok = comparable(expected) == comparable(found)});
}

IDVerify noComparison(int disk, std::string error) {
  return IDVerify{.ok = false, .disk = disk, .checks = std::nullopt, .error = std::move(error)};
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const IDCheck& check) {
  out = nlohmann::ordered_json{
      {"name", check.name},
      {"expected", check.expected},
      {"found", check.found},
      {"ok", check.ok},
  };
}

void to_json(nlohmann::ordered_json& out, const IDVerify& verify) {
  out = nlohmann::ordered_json{
      {"ok", verify.ok},
      {"disk", verify.disk},
      {"checks", verify.checks ? nlohmann::ordered_json(*verify.checks) : nullptr},
  };
  if (!verify.error.empty()) out["error"] = verify.error;
}

IDVerify compareIdentity(const HardwareIdentity& found, const drives::Disk& listed) {
  std::vector<IDCheck> checks;
  checks.push_back({.name = "Size",
                    .expected = sizeText(listed.size),
                    .found = sizeText(found.size),
                    .ok = found.size == listed.size});
  addTextCheck(checks, "Serial number (from the device)", listed.devSerial, found.serial);
  addTextCheck(checks, "Model (from the device)", listed.devProduct, found.product);

  // The ID is sought using the listed record's sector size, the same size verifyIdentity used to
  // read the sectors.
  const std::string foundID = drives::diskIDFrom(found.firstSectors, sectorSizeOf(listed));
  const std::string listedID;  // the record carries no partition map yet
  // Because listedID is always empty, this check passes only when no ID was found in the first
  // sectors.
  checks.push_back({.name = "Partition table ID",
                    .expected = listedID.empty() ? kNoPartitionTable : listedID,
                    .found = foundID.empty() ? kNoPartitionTable : foundID,
                    .ok = foundID == listedID});
  checks.push_back({.name = "Does not hold Windows",
                    .expected = kNotWindowsDrive,
                    .found = found.holdsWindows ? "HOLDS WINDOWS" : kNotWindowsDrive,
                    .ok = !found.holdsWindows});

  // At least the size, partition and Windows checks are always present, so the fold never runs
  // over an empty list; any single failure fails the whole answer.
  bool ok = true;
  for (const IDCheck& check : checks) ok = ok && check.ok;
  return IDVerify{.ok = ok, .disk = listed.number, .checks = std::move(checks), .error = {}};
}

IDVerify verifyIdentity(platform::Platform& platform, const drives::Disk& listed) {
  const int number = listed.number;
  HardwareIdentity found;
  {
    // Queries need no access rights; the handle is closed before the read.
    auto handle = platform.devices.open(drives::physicalDrivePath(number),
                                        {.access = 0,
                                         .share = drives::ioctl::kShareReadWrite,
                                         .disposition = drives::ioctl::kOpenExisting,
                                         .flags = 0});
    if (!handle) {
      return noComparison(number, "the drive could not be opened (" + handle.error().message +
                                      ") – it may have been unplugged");
    }
    auto descriptor = drives::deviceDescriptor(**handle);
    if (!descriptor) {
      return noComparison(
          number, "the drive did not report its identity (" + descriptor.error().message + ")");
    }
    found.serial = std::move(descriptor->serial);
    found.product = std::move(descriptor->product);
    // A failed size query leaves -1, which fails the Size check against any real listed size.
    found.size = drives::diskSize(**handle);
  }

  const std::size_t sectorSize = sectorSizeOf(listed);
  // Two logical sectors: 1024 bytes for 512-byte sectors, 8192 bytes for 4096-byte sectors.
  drives::AlignedBuf sectors = drives::alignedBuf(2 * sectorSize);
  {
    // This is a second open, made after the scope above has closed the query handle.
    auto reader = drives::openRaw(platform.devices, number);
    if (!reader) return noComparison(number, "the start of the drive could not be read");
    const drives::ReadOutcome read = (*reader)->readAt(sectors.bytes, 0);
    // A short read counts as a failure, so compareIdentity never sees fewer bytes than two
    // sectors.
    if (read.error || read.count != sectors.bytes.size()) {
      return noComparison(number, "the start of the drive could not be read");
    }
  }
  // firstSectors only views the bytes of `sectors`, which stays alive until compareIdentity below
  // has returned.
  found.firstSectors = sectors.bytes;
  found.holdsWindows = drives::windowsDiskNumber(platform.devices, platform.host) == number;
  return compareIdentity(found, listed);
}

Result<void> verifyOrError(platform::Platform& platform, const drives::Disk& listed) {
  const IDVerify verify = verifyIdentity(platform, listed);
  if (verify.ok) return {};
  // Having no checks means no comparison could be made; verify.error then carries the reason given
  // to noComparison.
  if (!verify.checks) {
    return Error{
        0, "Could not verify the drive's identity: " + verify.error + " – nothing was changed."};
  }
  std::string failed;
  // Failed checks are joined in check order with "; ", e.g. "Size: expected …, found …; Serial
  // number (from the device): expected AA11, found BB22".
  for (const IDCheck& check : *verify.checks) {
    if (check.ok) continue;
    if (!failed.empty()) failed += "; ";
    failed += check.name + ": expected " + check.expected + ", found " + check.found;
  }
  return Error{0, "STOPPED – the drive at Windows disk " + std::to_string(listed.number) +
                      " is not the one on screen (" + failed +
                      "). Nothing was changed. Refresh the drive list."};
}

}  // namespace kel::jobs
