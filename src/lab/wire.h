#pragma once
// Decoding of the request buffers the engine sends through Handle::control
// into neutral commands, and encoding of the answers, as a Windows driver
// would read and fill them. Pure functions over bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "lab/ata_device.h"
#include "platform/result.h"

namespace kel::lab::wire {

// STORAGE_PROPERTY_QUERY, read.
struct PropertyQuery {
  std::uint32_t propertyId = 0;
  std::uint32_t queryType = 0;
};
// ERROR_INVALID_PARAMETER when the input is too short for both fields.
Result<PropertyQuery> decodePropertyQuery(std::span<const std::byte> in);

// DISK_GEOMETRY_EX, to be written.
struct Geometry {
  std::int64_t cylinders = 0;
  std::uint32_t mediaType = 0;
  std::uint32_t tracksPerCylinder = 0;
  std::uint32_t sectorsPerTrack = 0;
  std::uint32_t bytesPerSector = 0;
  std::uint64_t diskSize = 0;
};
// Writes the fixed part (32 bytes) and returns its length; ERROR_INSUFFICIENT_BUFFER
// when `out` cannot hold it.
Result<std::uint32_t> encodeGeometry(const Geometry& geometry, std::span<std::byte> out);

// STORAGE_DEVICE_DESCRIPTOR, to be written; a text that is absent gets offset 0.
struct DeviceDescriptor {
  std::uint8_t deviceType = 0;  // 0: direct-access block device
  std::uint8_t deviceTypeModifier = 0;
  bool removableMedia = false;
  bool commandQueueing = false;
  std::uint32_t busType = 0;
  std::optional<std::string> vendorId, productId, productRevision, serialNumber;
};
// The whole descriptor with its NUL-ended ASCII texts from RawDeviceProperties
// on. An output too small for all of it gets the first bytes (Size tells the
// caller how much to ask for); one smaller than the header is
// ERROR_INSUFFICIENT_BUFFER.
Result<std::uint32_t> encodeDeviceDescriptor(const DeviceDescriptor& descriptor,
                                             std::span<std::byte> out);

// STORAGE_PROPERTY_QUERY with STORAGE_PROTOCOL_SPECIFIC_DATA as its
// additional parameters, read.
struct ProtocolQuery {
  std::uint32_t propertyId = 0;
  std::uint32_t queryType = 0;
  std::uint32_t protocolType = 0;
  std::uint32_t dataType = 0;
  std::uint32_t requestValue = 0;
  std::uint32_t requestSubValue = 0;
  std::uint32_t dataOffset = 0;  // from the start of the protocol data
  std::uint32_t dataLength = 0;
};
// ERROR_INVALID_PARAMETER when the input is shorter than the query header and
// the protocol data.
Result<ProtocolQuery> decodeProtocolQuery(std::span<const std::byte> in);

// STORAGE_PROTOCOL_DATA_DESCRIPTOR, to be written: the query's protocol data
// with the offset and length the answer reports, and `data` where the query
// asked for it (8 + its ProtocolDataOffset: byte 48 for the usual 40).
// Returns the byte count; ERROR_INSUFFICIENT_BUFFER when `out` cannot hold it
// all. `out` may be the buffer the query was read from.
Result<std::uint32_t> encodeProtocolReply(const ProtocolQuery& query, std::uint32_t dataOffset,
                                          std::uint32_t dataLength, std::span<const std::byte> data,
                                          std::span<std::byte> out);

// SENDCMDINPARAMS, read.
struct SmartRequest {
  std::uint32_t bufferSize = 0;
  AtaTaskFile registers;
  std::uint8_t driveNumber = 0;
};
// ERROR_INVALID_PARAMETER for an input shorter than the structure without its
// one-byte buffer, as the disk driver checks it.
Result<SmartRequest> decodeSmartRequest(std::span<const std::byte> in);

// SENDCMDOUTPARAMS, to be written: the driver status, then either the data
// or the returned registers (SMART RETURN STATUS) or nothing. Returns the
// byte count; ERROR_INSUFFICIENT_BUFFER when `out` cannot hold it.
struct SmartReply {
  std::uint8_t driverError = 0;
  std::uint8_t ideError = 0;
  std::span<const std::byte> data;
  std::optional<AtaTaskFile> registers;
};
Result<std::uint32_t> encodeSmartReply(const SmartReply& reply, std::span<std::byte> out);

}  // namespace kel::lab::wire
