#pragma once
// Decoding of the request buffers the engine sends through Handle::control
// into neutral commands, and encoding of the answers, as a Windows driver
// would read and fill them. Pure functions over bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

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

}  // namespace kel::lab::wire
