#pragma once
// The PowerShell script that lists every drive Windows knows, with partitions,
// volumes, BitLocker numbers, reliability counters and the PCI or USB device in
// front of each drive, as one compressed JSON array.

#include <string_view>

namespace kel::drives {

std::string_view driveListScript();

}  // namespace kel::drives
