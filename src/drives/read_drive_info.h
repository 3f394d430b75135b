#pragma once
// The per-drive read that fills a record's identity and health data from the
// drive itself.

#include "drives/disk.h"
#include "platform/platform.h"

namespace kel::drives {

// Gives the record a fresh health record, opens the drive and stores the
// storage device descriptor's texts. A drive that cannot be opened keeps its
// Windows data and carries the reason in `smart.error`. May block for as long
// as the drive blocks; inspectDisk bounds it.
void readDriveInfo(platform::Devices& devices, Disk& disk);

}  // namespace kel::drives
