#pragma once
// Control codes and byte offsets of the Windows storage requests the engine
// builds and reads (x64 layouts of the Windows SDK). The Windows build proves
// every offset here against the mingw-w64 headers with static_asserts; the lab
// decodes the same buffers with a table of its own.

#include <cstddef>
#include <cstdint>

namespace kel::drives::ioctl {

// CreateFileW values.
inline constexpr std::uint32_t kGenericRead = 0x80000000;
inline constexpr std::uint32_t kGenericWrite = 0x40000000;
inline constexpr std::uint32_t kShareReadWrite = 3;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kFlagNoBuffering = 0x20000000;

// IOCTL_DISK_GET_DRIVE_GEOMETRY_EX: no input; DISK_GEOMETRY_EX out.
inline constexpr std::uint32_t kDiskGetDriveGeometryEx = 0x000700A0;
inline constexpr std::size_t kGeometryReplySize = 256;     // room for the partition and detection data
inline constexpr std::size_t kGeometryBytesPerSector = 20;  // DISK_GEOMETRY.BytesPerSector, u32
inline constexpr std::size_t kGeometryDiskSize = 24;        // DISK_GEOMETRY_EX.DiskSize, u64

// IOCTL_STORAGE_QUERY_PROPERTY with STORAGE_PROPERTY_QUERY in.
inline constexpr std::uint32_t kStorageQueryProperty = 0x002D1400;
inline constexpr std::size_t kPropertyQuerySize = 12;       // PropertyId u32 @0, QueryType u32 @4, 4 bytes
inline constexpr std::size_t kPropertyQueryId = 0;
inline constexpr std::size_t kPropertyQueryType = 4;
inline constexpr std::uint32_t kStorageDeviceProperty = 0;
inline constexpr std::uint32_t kPropertyStandardQuery = 0;

// STORAGE_DEVICE_DESCRIPTOR out: offsets of NUL-ended texts inside the reply.
inline constexpr std::size_t kDescriptorReplySize = 1024;
inline constexpr std::size_t kDescriptorVendorIdOffset = 12;
inline constexpr std::size_t kDescriptorProductIdOffset = 16;
inline constexpr std::size_t kDescriptorSerialNumberOffset = 24;
inline constexpr std::size_t kDescriptorBusType = 28;

// IOCTL_STORAGE_GET_DEVICE_NUMBER: no input; STORAGE_DEVICE_NUMBER out. On a
// volume it names the physical drive that holds the volume.
inline constexpr std::uint32_t kStorageGetDeviceNumber = 0x002D1080;
inline constexpr std::size_t kDeviceNumberSize = 12;
inline constexpr std::size_t kDeviceNumberDeviceNumber = 4;  // DeviceNumber, u32

// SMART_RCV_DRIVE_DATA / SMART_SEND_DRIVE_COMMAND: SENDCMDINPARAMS in,
// SENDCMDOUTPARAMS out (the disk driver's ATA interface).
inline constexpr std::uint32_t kSmartRcvDriveData = 0x0007C088;
inline constexpr std::uint32_t kSmartSendDriveCommand = 0x0007C084;
inline constexpr std::size_t kSendCmdInSize = 33;
inline constexpr std::size_t kSendCmdInBufferSize = 0;  // cBufferSize, u32
inline constexpr std::size_t kSendCmdInRegisters = 4;   // IDEREGS irDriveRegs
inline constexpr std::size_t kSendCmdInDriveNumber = 12;
// IDEREGS, relative to its start.
inline constexpr std::size_t kRegFeatures = 0;
inline constexpr std::size_t kRegSectorCount = 1;
inline constexpr std::size_t kRegSectorNumber = 2;
inline constexpr std::size_t kRegCylLow = 3;
inline constexpr std::size_t kRegCylHigh = 4;
inline constexpr std::size_t kRegDriveHead = 5;
inline constexpr std::size_t kRegCommand = 6;
inline constexpr std::size_t kSendCmdOutDriverError = 4;  // DRIVERSTATUS.bDriverError
inline constexpr std::size_t kSendCmdOutData = 16;        // bBuffer
inline constexpr std::size_t kSendCmdOutRegisters = 16;   // IDEREGS returned by SMART RETURN STATUS
inline constexpr std::size_t kAtaSectorSize = 512;

// IOCTL_STORAGE_QUERY_PROPERTY with STORAGE_PROTOCOL_SPECIFIC_DATA as the
// query's additional parameters; the reply is a STORAGE_PROTOCOL_DATA_DESCRIPTOR
// in the same buffer.
inline constexpr std::size_t kPropertyQueryParameters = 8;  // AdditionalParameters
inline constexpr std::size_t kProtocolHeaderSize = 48;      // query header + protocol data
inline constexpr std::size_t kProtocolSpecificDataSize = 40;
// STORAGE_PROTOCOL_SPECIFIC_DATA, relative to its start.
inline constexpr std::size_t kProtocolType = 0;
inline constexpr std::size_t kProtocolDataType = 4;
inline constexpr std::size_t kProtocolRequestValue = 8;
inline constexpr std::size_t kProtocolRequestSubValue = 12;
inline constexpr std::size_t kProtocolDataOffset = 16;
inline constexpr std::size_t kProtocolDataLength = 20;
inline constexpr std::size_t kProtocolDescriptorData = 8;  // STORAGE_PROTOCOL_DATA_DESCRIPTOR.ProtocolSpecificData
inline constexpr std::uint32_t kStorageDeviceProtocolSpecificProperty = 50;
inline constexpr std::uint32_t kStorageAdapterProtocolSpecificProperty = 49;
inline constexpr std::uint32_t kProtocolTypeNvme = 3;

}  // namespace kel::drives::ioctl
