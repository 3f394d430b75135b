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
inline constexpr std::uint32_t kStorageAdapterProtocolSpecificProperty = 49;
inline constexpr std::uint32_t kStorageDeviceProtocolSpecificProperty = 50;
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

// winioctl.h STORAGE_PROTOCOL_SPECIFIC_DATA: the AdditionalParameters of a
// protocol query, and again the answer's header from byte 8 on.
namespace protocol_data {
inline constexpr std::size_t kProtocolType = 0;              // STORAGE_PROTOCOL_TYPE, 4 bytes
inline constexpr std::size_t kDataType = 4;                  // DWORD
inline constexpr std::size_t kRequestValue = 8;              // DWORD: CNS or log identifier
inline constexpr std::size_t kRequestSubValue = 12;          // DWORD
inline constexpr std::size_t kProtocolDataOffset = 16;       // DWORD, from the start of this struct
inline constexpr std::size_t kProtocolDataLength = 20;       // DWORD
inline constexpr std::size_t kFixedProtocolReturnData = 24;  // DWORD
inline constexpr std::size_t kSize = 40;                     // with SubValue2..4
}  // namespace protocol_data

// winioctl.h STORAGE_PROTOCOL_DATA_DESCRIPTOR: the answer of a protocol query,
// written over the query in the same buffer.
namespace protocol_descriptor {
inline constexpr std::size_t kVersion = 0;               // DWORD
inline constexpr std::size_t kSize = 4;                  // DWORD
inline constexpr std::size_t kProtocolSpecificData = 8;  // STORAGE_PROTOCOL_SPECIFIC_DATA
inline constexpr std::size_t kStructSize = 48;
}  // namespace protocol_descriptor
static_assert(property_query::kAdditionalParameters == protocol_descriptor::kProtocolSpecificData,
              "the query's parameters and the answer's protocol data share their place");

// STORAGE_PROTOCOL_TYPE and STORAGE_PROTOCOL_NVME_DATA_TYPE values.
inline constexpr std::uint32_t kProtocolTypeNvme = 3;
inline constexpr std::uint32_t kNvmeDataTypeIdentify = 1;
inline constexpr std::uint32_t kNvmeDataTypeLogPage = 2;

// ntdddisk.h SMART_SEND_DRIVE_COMMAND and SMART_RCV_DRIVE_DATA: the disk
// driver's ATA interface. Both need a handle with read and write access.
inline constexpr std::uint32_t kSmartSendDriveCommand =
    ctlCode(kFileDeviceDisk, 0x0021, kMethodBuffered, kFileReadAccess | kFileWriteAccess);
inline constexpr std::uint32_t kSmartRcvDriveData =
    ctlCode(kFileDeviceDisk, 0x0022, kMethodBuffered, kFileReadAccess | kFileWriteAccess);
static_assert(kSmartSendDriveCommand == 0x0007C084);
static_assert(kSmartRcvDriveData == 0x0007C088);

// ntdddisk.h IDEREGS, 8 bytes: the ATA task file.
namespace ide_regs {
inline constexpr std::size_t kFeatures = 0;      // bFeaturesReg (error register on return)
inline constexpr std::size_t kSectorCount = 1;   // bSectorCountReg
inline constexpr std::size_t kSectorNumber = 2;  // bSectorNumberReg: LBA low, the log address
inline constexpr std::size_t kCylLow = 3;        // bCylLowReg: LBA mid
inline constexpr std::size_t kCylHigh = 4;       // bCylHighReg: LBA high
inline constexpr std::size_t kDriveHead = 5;     // bDriveHeadReg
inline constexpr std::size_t kCommand = 6;       // bCommandReg (status register on return)
inline constexpr std::size_t kSize = 8;
}  // namespace ide_regs

// ntdddisk.h SENDCMDINPARAMS, packed to 1 byte: 33 bytes with one byte of bBuffer.
namespace send_cmd_in {
inline constexpr std::size_t kBufferSize = 0;    // cBufferSize, DWORD
inline constexpr std::size_t kDriveRegs = 4;     // IDEREGS irDriveRegs
inline constexpr std::size_t kDriveNumber = 12;  // bDriveNumber
inline constexpr std::size_t kBuffer = 32;       // bBuffer[1]
inline constexpr std::size_t kStructSize = 33;
}  // namespace send_cmd_in

// ntdddisk.h SENDCMDOUTPARAMS, packed: DRIVERSTATUS, then the data or the
// returned IDEREGS.
namespace send_cmd_out {
inline constexpr std::size_t kBufferSize = 0;   // cBufferSize, DWORD
inline constexpr std::size_t kDriverError = 4;  // DRIVERSTATUS.bDriverError
inline constexpr std::size_t kIdeError = 5;     // DRIVERSTATUS.bIDEError: the ATA error register
inline constexpr std::size_t kBuffer = 16;      // bBuffer
inline constexpr std::size_t kStructSize = 17;
}  // namespace send_cmd_out

// ntdddisk.h DRIVERSTATUS.bDriverError: the drive reported an error.
inline constexpr std::uint8_t kSmartIdeError = 1;
// ntdddisk.h command and feature values of the SMART interface.
inline constexpr std::uint8_t kIdCmd = 0xEC;
inline constexpr std::uint8_t kSmartCmd = 0xB0;
inline constexpr std::uint8_t kReadAttributes = 0xD0;
inline constexpr std::uint8_t kReadThresholds = 0xD1;
inline constexpr std::uint8_t kSmartReadLog = 0xD5;
inline constexpr std::uint8_t kReturnSmartStatus = 0xDA;
inline constexpr std::size_t kAtaSectorSize = 512;

}  // namespace kel::lab::wire
