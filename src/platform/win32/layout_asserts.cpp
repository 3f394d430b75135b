// The engine builds and reads the storage requests byte by byte from its own
// table of offsets, so that it needs no Windows header. This file holds that
// table, and the error numbers the engine tells apart, against the mingw-w64
// headers: a wrong offset stops the Windows build here.

#include <windows.h>

#include <winioctl.h>
#include <ntdddisk.h>

#include <cstddef>

#include "drives/ioctl_layouts.h"
#include "platform/win_errors.h"

namespace kel::platform::win32 {
namespace {

namespace io = kel::drives::ioctl;

// CreateFileW values.
static_assert(io::kGenericRead == GENERIC_READ);
// These CreateFileW access, share, disposition and flag values are passed as plain numbers by the
// engine.
static_assert(io::kGenericWrite == GENERIC_WRITE);
static_assert(io::kShareReadWrite == (FILE_SHARE_READ | FILE_SHARE_WRITE));
static_assert(io::kOpenExisting == OPEN_EXISTING);
static_assert(io::kFlagNoBuffering == FILE_FLAG_NO_BUFFERING);

// IOCTL_DISK_GET_DRIVE_GEOMETRY_EX and DISK_GEOMETRY_EX.
static_assert(io::kDiskGetDriveGeometryEx == IOCTL_DISK_GET_DRIVE_GEOMETRY_EX);
// Only a lower bound is checked, because the engine's reply buffer may be larger than the
// structure.
static_assert(io::kGeometryReplySize >= sizeof(DISK_GEOMETRY_EX));
// BytesPerSector lies inside the nested Geometry member, so its offset is the sum of both offsets.
static_assert(io::kGeometryBytesPerSector ==
              offsetof(DISK_GEOMETRY_EX, Geometry) + offsetof(DISK_GEOMETRY, BytesPerSector));
// The engine reads exactly four bytes at that offset.
static_assert(sizeof(DISK_GEOMETRY::BytesPerSector) == 4);
static_assert(io::kGeometryDiskSize == offsetof(DISK_GEOMETRY_EX, DiskSize));
// DiskSize is read as eight bytes.
static_assert(sizeof(DISK_GEOMETRY_EX::DiskSize) == 8);

// IOCTL_STORAGE_QUERY_PROPERTY with STORAGE_PROPERTY_QUERY.
static_assert(io::kStorageQueryProperty == IOCTL_STORAGE_QUERY_PROPERTY);
// Unlike the reply sizes, the request size must match exactly, because the engine sends this many
// bytes.
static_assert(io::kPropertyQuerySize == sizeof(STORAGE_PROPERTY_QUERY));
static_assert(io::kPropertyQueryId == offsetof(STORAGE_PROPERTY_QUERY, PropertyId));
static_assert(io::kPropertyQueryType == offsetof(STORAGE_PROPERTY_QUERY, QueryType));
// Both query fields are enums, which the engine writes as four-byte values.
static_assert(sizeof(STORAGE_PROPERTY_QUERY::PropertyId) == 4);
static_assert(sizeof(STORAGE_PROPERTY_QUERY::QueryType) == 4);
// The property and query kinds are enum constants, so they are compared by value and not by
// offset.
static_assert(io::kStorageDeviceProperty == StorageDeviceProperty);
static_assert(io::kPropertyStandardQuery == PropertyStandardQuery);

// STORAGE_DEVICE_DESCRIPTOR.
static_assert(io::kDescriptorReplySize >= sizeof(STORAGE_DEVICE_DESCRIPTOR));
// These fields hold offsets from the start of the descriptor to each string, and the engine reads
// those values and then the strings they point to.
static_assert(io::kDescriptorVendorIdOffset == offsetof(STORAGE_DEVICE_DESCRIPTOR, VendorIdOffset));
static_assert(io::kDescriptorProductIdOffset ==
              offsetof(STORAGE_DEVICE_DESCRIPTOR, ProductIdOffset));
static_assert(io::kDescriptorSerialNumberOffset ==
              offsetof(STORAGE_DEVICE_DESCRIPTOR, SerialNumberOffset));
// BusType is read as a four-byte value.
static_assert(io::kDescriptorBusType == offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType));
static_assert(sizeof(STORAGE_DEVICE_DESCRIPTOR::BusType) == 4);

// IOCTL_STORAGE_GET_DEVICE_NUMBER and STORAGE_DEVICE_NUMBER.
static_assert(io::kStorageGetDeviceNumber == IOCTL_STORAGE_GET_DEVICE_NUMBER);
// The engine sends and receives exactly this size.
static_assert(io::kDeviceNumberSize == sizeof(STORAGE_DEVICE_NUMBER));
static_assert(io::kDeviceNumberDeviceNumber == offsetof(STORAGE_DEVICE_NUMBER, DeviceNumber));
static_assert(sizeof(STORAGE_DEVICE_NUMBER::DeviceNumber) == 4);

// SMART_RCV_DRIVE_DATA / SMART_SEND_DRIVE_COMMAND with SENDCMDINPARAMS and
// SENDCMDOUTPARAMS.
static_assert(io::kSmartRcvDriveData == SMART_RCV_DRIVE_DATA);
static_assert(io::kSmartSendDriveCommand == SMART_SEND_DRIVE_COMMAND);
// The SMART request is built at exactly this size, with the drive registers and drive number at
// the offsets below.
static_assert(io::kSendCmdInSize == sizeof(SENDCMDINPARAMS));
static_assert(io::kSendCmdInBufferSize == offsetof(SENDCMDINPARAMS, cBufferSize));
static_assert(io::kSendCmdInRegisters == offsetof(SENDCMDINPARAMS, irDriveRegs));
static_assert(io::kSendCmdInDriveNumber == offsetof(SENDCMDINPARAMS, bDriveNumber));
// Each IDE register is a single byte at its own offset inside IDEREGS.
static_assert(io::kRegFeatures == offsetof(IDEREGS, bFeaturesReg));
static_assert(io::kRegSectorCount == offsetof(IDEREGS, bSectorCountReg));
static_assert(io::kRegSectorNumber == offsetof(IDEREGS, bSectorNumberReg));
static_assert(io::kRegCylLow == offsetof(IDEREGS, bCylLowReg));
static_assert(io::kRegCylHigh == offsetof(IDEREGS, bCylHighReg));
static_assert(io::kRegDriveHead == offsetof(IDEREGS, bDriveHeadReg));
static_assert(io::kRegCommand == offsetof(IDEREGS, bCommandReg));
// The driver error byte lies inside the nested DriverStatus, so its offset is the sum of both
// offsets.
static_assert(io::kSendCmdOutDriverError ==
              offsetof(SENDCMDOUTPARAMS, DriverStatus) + offsetof(DRIVERSTATUS, bDriverError));
static_assert(io::kSendCmdOutData == offsetof(SENDCMDOUTPARAMS, bBuffer));
// The data and the returned registers are read from the same place, the start of bBuffer.
static_assert(io::kSendCmdOutRegisters == offsetof(SENDCMDOUTPARAMS, bBuffer));
static_assert(io::kAtaSectorSize == READ_ATTRIBUTE_BUFFER_SIZE);

// IOCTL_STORAGE_QUERY_PROPERTY with STORAGE_PROTOCOL_SPECIFIC_DATA.
static_assert(io::kPropertyQueryParameters == offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters));
static_assert(io::kProtocolSpecificDataSize == sizeof(STORAGE_PROTOCOL_SPECIFIC_DATA));
// The request header ends right after the protocol data that starts at AdditionalParameters, and
// the returned data is placed after it.
static_assert(io::kProtocolHeaderSize ==
              io::kPropertyQueryParameters + sizeof(STORAGE_PROTOCOL_SPECIFIC_DATA));
static_assert(io::kProtocolType == offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolType));
static_assert(io::kProtocolDataType == offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, DataType));
static_assert(io::kProtocolRequestValue ==
              offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataRequestValue));
static_assert(io::kProtocolRequestSubValue ==
              offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataRequestSubValue));
static_assert(io::kProtocolDataOffset == offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataOffset));
static_assert(io::kProtocolDataLength == offsetof(STORAGE_PROTOCOL_SPECIFIC_DATA, ProtocolDataLength));
// In the reply, the protocol data is read at this offset inside the data descriptor.
static_assert(io::kProtocolDescriptorData ==
              offsetof(STORAGE_PROTOCOL_DATA_DESCRIPTOR, ProtocolSpecificData));
static_assert(io::kStorageDeviceProtocolSpecificProperty == StorageDeviceProtocolSpecificProperty);
static_assert(io::kStorageAdapterProtocolSpecificProperty == StorageAdapterProtocolSpecificProperty);
static_assert(io::kProtocolTypeNvme == ProtocolTypeNvme);

// Win32 error numbers.
static_assert(kel::win::kErrorInvalidFunction == ERROR_INVALID_FUNCTION);
static_assert(kel::win::kErrorFileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(kel::win::kErrorPathNotFound == ERROR_PATH_NOT_FOUND);
static_assert(kel::win::kErrorAccessDenied == ERROR_ACCESS_DENIED);
static_assert(kel::win::kErrorWriteProtect == ERROR_WRITE_PROTECT);
static_assert(kel::win::kErrorNotReady == ERROR_NOT_READY);
static_assert(kel::win::kErrorCrc == ERROR_CRC);
static_assert(kel::win::kErrorSectorNotFound == ERROR_SECTOR_NOT_FOUND);
static_assert(kel::win::kErrorWriteFault == ERROR_WRITE_FAULT);
static_assert(kel::win::kErrorReadFault == ERROR_READ_FAULT);
static_assert(kel::win::kErrorGenFailure == ERROR_GEN_FAILURE);
static_assert(kel::win::kErrorSharingViolation == ERROR_SHARING_VIOLATION);
static_assert(kel::win::kErrorNotSupported == ERROR_NOT_SUPPORTED);
static_assert(kel::win::kErrorInvalidParameter == ERROR_INVALID_PARAMETER);
static_assert(kel::win::kErrorInsufficientBuffer == ERROR_INSUFFICIENT_BUFFER);
static_assert(kel::win::kErrorSemTimeout == ERROR_SEM_TIMEOUT);
// ERROR_NO_SUCH_DEVICE (433) is missing from the mingw-w64 10 headers.
static_assert(kel::win::kErrorIoDevice == ERROR_IO_DEVICE);
static_assert(kel::win::kErrorDeviceNotConnected == ERROR_DEVICE_NOT_CONNECTED);

}  // namespace
}  // namespace kel::platform::win32
