#pragma once
// Enrichment: what Windows said about a drive and what the drive said about
// itself, combined into the record's user-facing fields (real model, brand and
// where it came from, controller, link, identify details, power-on hours,
// temperature, wear, host reads and writes). Pure functions of the record and
// the parsed answers; the tables they use never change, so drives may be
// enriched on any number of threads at once.

#include <cstdint>
#include <string>
#include <string_view>

#include "drives/disk.h"
#include "drives/identify.h"

namespace kel::drives {

// The brand a model name carries, or empty. A prefix names the brand when the
// model starts with it (after a leading "NVME "); a prefix of more than three
// characters also names it as a word further in, as in "EXTERNAL SAMSUNG ...".
// Shorter prefixes would match too many unrelated words.
std::string brandFromModel(std::string_view model);

struct UsbVendor {
  std::uint16_t vendorId = 0;  // 0 when the ID holds no USB vendor
  std::string name;            // the bridge maker, or "USB 174C:55AA" when unknown
};

// The USB vendor of a USB instance ID such as "USB\VID_174C&PID_55AA\...".
UsbVendor usbVendor(std::string_view instanceId);

// Sets `hostWrites`, `hostReads` (bytes) and `hostIONote` from the drive's
// health data: exact from an NVMe health log, estimated from the ATA written
// and read counters, whose units vary by maker. All three are cleared first and
// stay cleared without believed health data.
void hostIO(Disk& disk);

// Fills the record from what was read. Either identify may be null: the drive
// did not answer it, or was not asked. Runs at the end of every drive read and
// for a drive that did not answer in time. Values the record took from
// Windows' reliability counters (hours, temperature, wear) give way to the
// drive's own and remain as the fallback.
void enrichDisk(Disk& disk, const AtaIdentify* ata, const NvmeIdentify* nvme);

}  // namespace kel::drives
