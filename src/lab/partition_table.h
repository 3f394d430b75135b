#pragma once
// Writes a drive's partitions into its image as a real GPT or MBR table, with
// util-linux's sfdisk, so that every later reader of the image (the engine's
// partition reader, blkid, a person with fdisk) finds the scenario's layout.

#include <filesystem>
#include <string>

#include "lab/scenario.h"
#include "platform/result.h"

namespace kel::lab {

// The sfdisk script for the drive's partitions; partition types come from
// Windows' type names ("System", "Reserved", "Basic", "Recovery", "IFS", ...).
Result<std::string> sfdiskScript(const DriveSpec& drive);

// Writes the table into the image; a RAW drive gets none.
Result<void> writePartitionTable(const std::filesystem::path& image, const DriveSpec& drive);

}  // namespace kel::lab
