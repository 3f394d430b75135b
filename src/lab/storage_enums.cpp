/*
 * Holds the Windows storage enumeration tables as constant arrays, handed out as spans, and two
 * linear lookups that work on any of them: name to number ignoring case, and number to name with a
 * decimal fallback.
 */
#include "lab/storage_enums.h"

#include <array>

#include "lab/text.h"

namespace kel::lab {

namespace {

constexpr std::array<EnumName, 20> kBusTypes{{
    {0, "Unknown"},
    {1, "SCSI"},
    {2, "ATAPI"},
    {3, "ATA"},
    {4, "1394"},
    {5, "SSA"},
    {6, "Fibre Channel"},
    {7, "USB"},
    {8, "RAID"},
    {9, "iSCSI"},
    {10, "SAS"},
    {11, "SATA"},
    {12, "SD"},
    {13, "MMC"},
    {14, "Virtual"},
    {15, "File Backed Virtual"},
    {16, "Storage Spaces"},
    {17, "NVMe"},
    {18, "SCM"},
    {19, "UFS"},
}};
// Sparse: numbers 1 and 2 have no entry, so enumName(mediaTypes(), 2) gives "2".
constexpr std::array<EnumName, 4> kMediaTypes{
    {{0, "Unspecified"}, {3, "HDD"}, {4, "SSD"}, {5, "SCM"}}};
constexpr std::array<EnumName, 4> kHealthStates{
    {{0, "Healthy"}, {1, "Warning"}, {2, "Unhealthy"}, {5, "Unknown"}}};
constexpr std::array<EnumName, 3> kPartitionStyles{{{0, "RAW"}, {1, "MBR"}, {2, "GPT"}}};

}  // namespace

std::span<const EnumName> busTypes() { return kBusTypes; }
std::span<const EnumName> mediaTypes() { return kMediaTypes; }
std::span<const EnumName> healthStates() { return kHealthStates; }
std::span<const EnumName> partitionStyles() { return kPartitionStyles; }

// Returns the first entry whose name matches; "ssd" finds 4 in the media types.
std::optional<std::uint32_t> enumNumber(std::span<const EnumName> table, std::string_view name) {
  for (const auto& entry : table) {
    if (equalsNoCase(entry.name, name)) return entry.number;
  }
  return std::nullopt;
}

std::string enumName(std::span<const EnumName> table, std::uint32_t number) {
  for (const auto& entry : table) {
    if (entry.number == number) return std::string(entry.name);
  }
  // For example, 20 in the bus types gives "20", since that table stops at 19.
  return std::to_string(number);
}

}  // namespace kel::lab
