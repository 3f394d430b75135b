#pragma once
// The lab's own table of the Windows request and answer layouts it decodes
// and encodes, written from the x64 layouts of the Windows SDK headers
// (devioctl.h, winioctl.h, ntddstor.h). It is kept apart from the engine's
// table on purpose: a slip on either side then shows up as a failing test
// instead of agreeing with itself.

#include <cstddef>
#include <cstdint>

namespace kel::lab::wire {

// devioctl.h CTL_CODE(DeviceType, Function, Method, Access).
constexpr std::uint32_t ctlCode(std::uint32_t deviceType, std::uint32_t function,
                                std::uint32_t method, std::uint32_t access) {
  return (deviceType << 16) | (access << 14) | (function << 2) | method;
}
inline constexpr std::uint32_t kFileDeviceDisk = 0x07;         // IOCTL_DISK_BASE
inline constexpr std::uint32_t kFileDeviceMassStorage = 0x2D;  // IOCTL_STORAGE_BASE
inline constexpr std::uint32_t kMethodBuffered = 0;
inline constexpr std::uint32_t kFileAnyAccess = 0;
inline constexpr std::uint32_t kFileReadAccess = 1;
inline constexpr std::uint32_t kFileWriteAccess = 2;

// The access bits of a control code: what the handle must have been opened with.
constexpr std::uint32_t requiredAccess(std::uint32_t code) { return (code >> 14) & 3; }

// CreateFileW desired access (winnt.h).
inline constexpr std::uint32_t kGenericRead = 0x80000000;
inline constexpr std::uint32_t kGenericWrite = 0x40000000;
inline constexpr std::uint32_t kGenericAll = 0x10000000;
// CreateFileW flags (winbase.h).
inline constexpr std::uint32_t kFlagNoBuffering = 0x20000000;

// winioctl.h IOCTL_DISK_GET_DRIVE_GEOMETRY_EX: no input, DISK_GEOMETRY_EX out.
inline constexpr std::uint32_t kIoctlDiskGetDriveGeometryEx =
    ctlCode(kFileDeviceDisk, 0x0028, kMethodBuffered, kFileAnyAccess);
static_assert(kIoctlDiskGetDriveGeometryEx == 0x000700A0);

// winioctl.h DISK_GEOMETRY.
namespace disk_geometry {
inline constexpr std::size_t kCylinders = 0;           // LARGE_INTEGER
inline constexpr std::size_t kMediaType = 8;           // MEDIA_TYPE, 4 bytes
inline constexpr std::size_t kTracksPerCylinder = 12;  // DWORD
inline constexpr std::size_t kSectorsPerTrack = 16;    // DWORD
inline constexpr std::size_t kBytesPerSector = 20;     // DWORD
inline constexpr std::size_t kSize = 24;
}  // namespace disk_geometry

// winioctl.h DISK_GEOMETRY_EX: the fixed part before the variable Data[].
namespace disk_geometry_ex {
inline constexpr std::size_t kGeometry = 0;   // DISK_GEOMETRY
inline constexpr std::size_t kDiskSize = 24;  // LARGE_INTEGER
inline constexpr std::size_t kData = 32;      // FIELD_OFFSET(DISK_GEOMETRY_EX, Data)
}  // namespace disk_geometry_ex

// winioctl.h MEDIA_TYPE values.
inline constexpr std::uint32_t kRemovableMedia = 11;
inline constexpr std::uint32_t kFixedMedia = 12;

// winioctl.h IOCTL_STORAGE_QUERY_PROPERTY: STORAGE_PROPERTY_QUERY in.
inline constexpr std::uint32_t kIoctlStorageQueryProperty =
    ctlCode(kFileDeviceMassStorage, 0x0500, kMethodBuffered, kFileAnyAccess);
static_assert(kIoctlStorageQueryProperty == 0x002D1400);

// winioctl.h STORAGE_PROPERTY_QUERY.
namespace property_query {
inline constexpr std::size_t kPropertyId = 0;            // STORAGE_PROPERTY_ID, 4 bytes
inline constexpr std::size_t kQueryType = 4;             // STORAGE_QUERY_TYPE, 4 bytes
inline constexpr std::size_t kAdditionalParameters = 8;  // BYTE[1]
inline constexpr std::size_t kSize = 12;                 // with padding
}  // namespace property_query

// STORAGE_PROPERTY_ID and STORAGE_QUERY_TYPE values.
inline constexpr std::uint32_t kStorageDeviceProperty = 0;
inline constexpr std::uint32_t kPropertyStandardQuery = 0;
inline constexpr std::uint32_t kPropertyExistsQuery = 1;

// winioctl.h STORAGE_DESCRIPTOR_HEADER: every property answer starts with it.
namespace descriptor_header {
inline constexpr std::size_t kVersion = 0;  // DWORD
inline constexpr std::size_t kSize = 4;     // DWORD: bytes of the whole answer
inline constexpr std::size_t kLength = 8;
}  // namespace descriptor_header

// winioctl.h STORAGE_DEVICE_DESCRIPTOR.
namespace device_descriptor {
inline constexpr std::size_t kVersion = 0;                 // DWORD
inline constexpr std::size_t kSize = 4;                    // DWORD
inline constexpr std::size_t kDeviceType = 8;              // BYTE, SCSI peripheral type
inline constexpr std::size_t kDeviceTypeModifier = 9;      // BYTE
inline constexpr std::size_t kRemovableMedia = 10;         // BOOLEAN
inline constexpr std::size_t kCommandQueueing = 11;        // BOOLEAN
inline constexpr std::size_t kVendorIdOffset = 12;         // DWORD, 0 = none
inline constexpr std::size_t kProductIdOffset = 16;        // DWORD
inline constexpr std::size_t kProductRevisionOffset = 20;  // DWORD
inline constexpr std::size_t kSerialNumberOffset = 24;     // DWORD
inline constexpr std::size_t kBusType = 28;                // STORAGE_BUS_TYPE, 4 bytes
inline constexpr std::size_t kRawPropertiesLength = 32;    // DWORD
inline constexpr std::size_t kRawDeviceProperties = 36;    // BYTE[1]
inline constexpr std::size_t kStructSize = 40;             // sizeof, with padding
}  // namespace device_descriptor

}  // namespace kel::lab::wire
