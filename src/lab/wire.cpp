/*
 * Converts between the raw buffers of storage control requests and the lab's neutral structs,
 * using the offsets in wire_layouts.h and little-endian reads and writes. Decoders only check that
 * the input is long enough for the fields they read and fail with ERROR_INVALID_PARAMETER
 * otherwise. Encoders check the output length first, fail with ERROR_INSUFFICIENT_BUFFER when it
 * is short, zero the region they own and return the byte count written; the device descriptor
 * alone copies a truncated prefix instead of failing once the header fits. Nothing is kept between
 * calls.
 */
#include "lab/wire.h"

#include <algorithm>
#include <vector>

#include "drives/bytes.h"
#include "lab/windows_error.h"
#include "lab/wire_layouts.h"
#include "platform/win_errors.h"

namespace kel::lab::wire {

namespace {

using drives::le32;
using drives::putLe;

// No bounds check: callers have already tested the span's length.
std::uint8_t byteAt(std::span<const std::byte> bytes, std::size_t offset) {
  return std::to_integer<std::uint8_t>(bytes[offset]);
}

}  // namespace

Result<PropertyQuery> decodePropertyQuery(std::span<const std::byte> in) {
  // Eight bytes suffice; the additional parameters are not read.
  if (in.size() < property_query::kQueryType + 4) return windowsError(win::kErrorInvalidParameter);
  return PropertyQuery{le32(in, property_query::kPropertyId), le32(in, property_query::kQueryType)};
}

Result<std::uint32_t> encodeGeometry(const Geometry& geometry, std::span<std::byte> out) {
  // Only the fixed 32 bytes are zeroed and written; any bytes of `out` past them, where Data[]
  // would go, are left as they were.
  if (out.size() < disk_geometry_ex::kData) return windowsError(win::kErrorInsufficientBuffer);
  const auto fixed = out.first(disk_geometry_ex::kData);
  std::ranges::fill(fixed, std::byte{0});
  const auto disk = fixed.subspan(disk_geometry_ex::kGeometry, disk_geometry::kSize);
  putLe<std::uint64_t>(disk, disk_geometry::kCylinders,
                       static_cast<std::uint64_t>(geometry.cylinders));
  putLe<std::uint32_t>(disk, disk_geometry::kMediaType, geometry.mediaType);
  putLe<std::uint32_t>(disk, disk_geometry::kTracksPerCylinder, geometry.tracksPerCylinder);
  putLe<std::uint32_t>(disk, disk_geometry::kSectorsPerTrack, geometry.sectorsPerTrack);
  putLe<std::uint32_t>(disk, disk_geometry::kBytesPerSector, geometry.bytesPerSector);
  putLe<std::uint64_t>(fixed, disk_geometry_ex::kDiskSize, geometry.diskSize);
  return static_cast<std::uint32_t>(disk_geometry_ex::kData);
}

Result<std::uint32_t> encodeDeviceDescriptor(const DeviceDescriptor& descriptor,
                                             std::span<std::byte> out) {
  if (out.size() < descriptor_header::kLength) return windowsError(win::kErrorInsufficientBuffer);
  namespace field = device_descriptor;
  // Starts at 36 bytes so the texts are appended right at RawDeviceProperties.
  std::vector<std::byte> whole(field::kRawDeviceProperties);
  // Returns where the text starts, or 0 when it is absent; a present but empty text still gets a
  // real offset pointing at a lone NUL. With vendor "ABC" and product "X", the vendor lands at 36
  // and the product at 40.
  const auto placeText = [&whole](const std::optional<std::string>& text) -> std::uint32_t {
    if (!text) return 0;
    const auto at = static_cast<std::uint32_t>(whole.size());
    for (const char c : *text) whole.push_back(static_cast<std::byte>(c));
    whole.push_back(std::byte{0});
    return at;
  };
  const std::uint32_t vendor = placeText(descriptor.vendorId);
  const std::uint32_t product = placeText(descriptor.productId);
  const std::uint32_t revision = placeText(descriptor.productRevision);
  const std::uint32_t serial = placeText(descriptor.serialNumber);
  // Counts every text byte with its NUL; 0 when all four are absent.
  const auto rawLength = static_cast<std::uint32_t>(whole.size() - field::kRawDeviceProperties);
  // With no texts the buffer is 36 bytes and is padded to 40, so Size never falls below the struct
  // size.
  whole.resize(std::max(whole.size(), field::kStructSize));

  putLe<std::uint32_t>(whole, field::kVersion, static_cast<std::uint32_t>(field::kStructSize));
  putLe<std::uint32_t>(whole, field::kSize, static_cast<std::uint32_t>(whole.size()));
  whole[field::kDeviceType] = std::byte{descriptor.deviceType};
  whole[field::kDeviceTypeModifier] = std::byte{descriptor.deviceTypeModifier};
  whole[field::kRemovableMedia] =
      std::byte{descriptor.removableMedia ? std::uint8_t{1} : std::uint8_t{0}};
  whole[field::kCommandQueueing] =
      std::byte{descriptor.commandQueueing ? std::uint8_t{1} : std::uint8_t{0}};
  putLe<std::uint32_t>(whole, field::kVendorIdOffset, vendor);
  putLe<std::uint32_t>(whole, field::kProductIdOffset, product);
  putLe<std::uint32_t>(whole, field::kProductRevisionOffset, revision);
  putLe<std::uint32_t>(whole, field::kSerialNumberOffset, serial);
  putLe<std::uint32_t>(whole, field::kBusType, descriptor.busType);
  putLe<std::uint32_t>(whole, field::kRawPropertiesLength, rawLength);

  // A short output gets the first bytes, whose Size field tells the caller how large a buffer to
  // send next.
  const std::size_t moved = std::min(out.size(), whole.size());
  std::copy_n(whole.begin(), moved, out.begin());
  return static_cast<std::uint32_t>(moved);
}

Result<ProtocolQuery> decodeProtocolQuery(std::span<const std::byte> in) {
  // Needs 48 bytes: the 8-byte query header and the 40-byte protocol data.
  if (in.size() < property_query::kAdditionalParameters + protocol_data::kSize) {
    return windowsError(win::kErrorInvalidParameter);
  }
  const auto data = in.subspan(property_query::kAdditionalParameters, protocol_data::kSize);
  return ProtocolQuery{
      .propertyId = le32(in, property_query::kPropertyId),
      .queryType = le32(in, property_query::kQueryType),
      .protocolType = le32(data, protocol_data::kProtocolType),
      .dataType = le32(data, protocol_data::kDataType),
      .requestValue = le32(data, protocol_data::kRequestValue),
      .requestSubValue = le32(data, protocol_data::kRequestSubValue),
      .dataOffset = le32(data, protocol_data::kProtocolDataOffset),
      .dataLength = le32(data, protocol_data::kProtocolDataLength),
  };
}

Result<std::uint32_t> encodeProtocolReply(const ProtocolQuery& query, std::uint32_t dataOffset,
                                          std::uint32_t dataLength, std::span<const std::byte> data,
                                          std::span<std::byte> out) {
  // The data go where the query asked for them, never over the descriptor.
  const std::size_t at = std::max<std::size_t>(
      protocol_descriptor::kStructSize,
      protocol_descriptor::kProtocolSpecificData + std::size_t{query.dataOffset});
  // With 512 data bytes at 48 the answer is 560 bytes.
  const std::size_t total = at + data.size();
  if (out.size() < total) return windowsError(win::kErrorInsufficientBuffer);
  // Since `out` may be the query's own buffer, the echoed fields come from the decoded `query`,
  // not from bytes that this fill has just cleared.
  std::ranges::fill(out.first(at), std::byte{0});
  const auto header = out.first(protocol_descriptor::kStructSize);
  const auto size = static_cast<std::uint32_t>(protocol_descriptor::kStructSize);
  putLe<std::uint32_t>(header, protocol_descriptor::kVersion, size);
  putLe<std::uint32_t>(header, protocol_descriptor::kSize, size);
  const auto echo = header.subspan(protocol_descriptor::kProtocolSpecificData);
  putLe<std::uint32_t>(echo, protocol_data::kProtocolType, query.protocolType);
  putLe<std::uint32_t>(echo, protocol_data::kDataType, query.dataType);
  putLe<std::uint32_t>(echo, protocol_data::kRequestValue, query.requestValue);
  putLe<std::uint32_t>(echo, protocol_data::kRequestSubValue, query.requestSubValue);
  // The reported offset and length are the caller's, which need not equal the query's.
  putLe<std::uint32_t>(echo, protocol_data::kProtocolDataOffset, dataOffset);
  putLe<std::uint32_t>(echo, protocol_data::kProtocolDataLength, dataLength);
  std::ranges::copy(data, out.begin() + static_cast<std::ptrdiff_t>(at));
  return static_cast<std::uint32_t>(total);
}

Result<SmartRequest> decodeSmartRequest(std::span<const std::byte> in) {
  // Needs the 32 bytes before bBuffer; bBuffer itself is not read.
  if (in.size() < send_cmd_in::kBuffer) return windowsError(win::kErrorInvalidParameter);
  const auto regs = in.subspan(send_cmd_in::kDriveRegs, ide_regs::kSize);
  return SmartRequest{
      .bufferSize = le32(in, send_cmd_in::kBufferSize),
      .registers = {.features = byteAt(regs, ide_regs::kFeatures),
                    .sectorCount = byteAt(regs, ide_regs::kSectorCount),
                    .lbaLow = byteAt(regs, ide_regs::kSectorNumber),
                    .lbaMid = byteAt(regs, ide_regs::kCylLow),
                    .lbaHigh = byteAt(regs, ide_regs::kCylHigh),
                    .device = byteAt(regs, ide_regs::kDriveHead),
                    .command = byteAt(regs, ide_regs::kCommand)},
      .driveNumber = byteAt(in, send_cmd_in::kDriveNumber),
  };
}

Result<std::uint32_t> encodeSmartReply(const SmartReply& reply, std::span<std::byte> out) {
  // Registers take precedence over data; with neither, the answer is the 16-byte header alone.
  // SMART RETURN STATUS gives 16 + 8 = 24 bytes, a 512-byte sector 528.
  const std::size_t payload = reply.registers ? ide_regs::kSize : reply.data.size();
  const std::size_t total = send_cmd_out::kBuffer + payload;
  if (out.size() < total) return windowsError(win::kErrorInsufficientBuffer);
  // Clears the reserved DRIVERSTATUS bytes too, along with the payload.
  std::ranges::fill(out.first(total), std::byte{0});
  putLe<std::uint32_t>(out, send_cmd_out::kBufferSize, static_cast<std::uint32_t>(payload));
  out[send_cmd_out::kDriverError] = std::byte{reply.driverError};
  out[send_cmd_out::kIdeError] = std::byte{reply.ideError};
  const auto body = out.subspan(send_cmd_out::kBuffer, payload);
  if (reply.registers) {
    const AtaTaskFile& regs = *reply.registers;
    body[ide_regs::kFeatures] = std::byte{regs.features};
    body[ide_regs::kSectorCount] = std::byte{regs.sectorCount};
    body[ide_regs::kSectorNumber] = std::byte{regs.lbaLow};
    body[ide_regs::kCylLow] = std::byte{regs.lbaMid};
    body[ide_regs::kCylHigh] = std::byte{regs.lbaHigh};
    body[ide_regs::kDriveHead] = std::byte{regs.device};
    body[ide_regs::kCommand] = std::byte{regs.command};
  } else {
    std::ranges::copy(reply.data, body.begin());
  }
  return static_cast<std::uint32_t>(total);
}

}  // namespace kel::lab::wire
