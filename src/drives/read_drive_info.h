#pragma once
// The per-drive read that fills a record's identity and health data from the
// drive itself.

#include "drives/disk.h"
#include "platform/platform.h"

namespace kel::drives {

// Gives the record a fresh health record, opens the drive (read-only when
// Windows refuses read and write), stores the storage device descriptor's
// texts, then reads the drive's identify and health data directly: NVMe drives
// through the protocol query, every other drive through the SMART interface.
// Drives behind a USB bridge are not read further yet. Always ends with the
// enrichment of the record. A failure leaves the Windows data and carries the
// reason in `smart.error`. May block for as long as the drive blocks;
// inspectDisk bounds it.
void readDriveInfo(platform::Devices& devices, Disk& disk);

}  // namespace kel::drives
