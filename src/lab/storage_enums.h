#pragma once
// The numbers of Windows' storage enumerations and the names PowerShell prints
// for them. A scenario may give either form; the drive-list stand-in prints
// names, or numbers when a fault asks for the numeric form.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kel::lab {

struct EnumName {
  std::uint32_t number;
  std::string_view name;
};

// STORAGE_BUS_TYPE (the same numbers as Get-Disk's BusType).
std::span<const EnumName> busTypes();
// Get-PhysicalDisk MediaType.
std::span<const EnumName> mediaTypes();
// Get-PhysicalDisk HealthStatus.
std::span<const EnumName> healthStates();
// Get-Disk PartitionStyle.
std::span<const EnumName> partitionStyles();

inline constexpr std::uint32_t kBusAta = 3;
inline constexpr std::uint32_t kBusUsb = 7;
inline constexpr std::uint32_t kBusSata = 11;
inline constexpr std::uint32_t kBusSd = 12;
inline constexpr std::uint32_t kBusNvme = 17;
inline constexpr std::uint32_t kMediaSsd = 4;
inline constexpr std::uint32_t kStyleRaw = 0;
inline constexpr std::uint32_t kStyleMbr = 1;
inline constexpr std::uint32_t kStyleGpt = 2;

// The number for a name (case-insensitive), or nothing when the table has none.
std::optional<std::uint32_t> enumNumber(std::span<const EnumName> table, std::string_view name);
// The name for a number; the number in decimal when the table has none, as
// PowerShell prints an enumeration value it has no name for.
std::string enumName(std::span<const EnumName> table, std::uint32_t number);

}  // namespace kel::lab
