#pragma once
// The ID a partition table gives its drive, read from the drive's first
// sectors: it changes when another drive takes the place of the one listed.

#include <cstddef>
#include <span>
#include <string>

namespace kel::drives {

// From the first two logical sectors of a drive: a GPT's disk GUID
// (guidString form), else an MBR's disk signature as eight upper-case
// hexadecimal digits. Empty when there is no partition table: fewer than two
// sectors of data, no boot signature, or a first sector that is a file
// system's boot sector (a drive formatted without partitions).
std::string diskIDFrom(std::span<const std::byte> firstSectors, std::size_t sectorSize);

}  // namespace kel::drives
