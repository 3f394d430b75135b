#include "drives/partition_table_id.h"

#include <cstdio>
#include <string_view>

#include "drives/bytes.h"
#include "drives/guid_string.h"

namespace kel::drives {
namespace {

// The GPT header of UEFI: the signature at byte 0, the disk GUID at byte 56.
constexpr std::string_view kGptSignature = "EFI PART";
constexpr std::size_t kGptDiskGuid = 56;
// MBR: the disk signature at byte 440, the boot signature 55 AA at byte 510.
constexpr std::size_t kMbrDiskSignature = 440;
constexpr std::size_t kBootSignature = 510;

bool textAt(std::span<const std::byte> bytes, std::size_t offset, std::string_view text) {
  if (offset + text.size() > bytes.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (bytes[offset + i] != static_cast<std::byte>(text[i])) return false;
  }
  return true;
}

// The OEM name of NTFS and exFAT, the file-system type of FAT32 and of FAT12
// and FAT16 (whose boot sector starts with a short jump) in their boot sectors.
bool isVolumeBootSector(std::span<const std::byte> sector) {
  if (textAt(sector, 3, "NTFS    ") || textAt(sector, 3, "EXFAT   ") ||
      textAt(sector, 82, "FAT32   ")) {
    return true;
  }
  return (textAt(sector, 54, "FAT16") || textAt(sector, 54, "FAT12")) &&
         sector[0] == std::byte{0xEB};
}

}  // namespace

std::string diskIDFrom(std::span<const std::byte> firstSectors, std::size_t sectorSize) {
  if (sectorSize < 512 || firstSectors.size() < 2 * sectorSize) return {};
  if (textAt(firstSectors, sectorSize, kGptSignature)) {
    return guidString(firstSectors.subspan(sectorSize + kGptDiskGuid, 16));
  }
  if (firstSectors[kBootSignature] != std::byte{0x55} ||
      firstSectors[kBootSignature + 1] != std::byte{0xAA}) {
    return {};
  }
  if (isVolumeBootSector(firstSectors)) return {};
  char text[9];
  std::snprintf(text, sizeof text, "%08X",
                static_cast<unsigned>(le32(firstSectors, kMbrDiskSignature)));
  return text;
}

}  // namespace kel::drives
