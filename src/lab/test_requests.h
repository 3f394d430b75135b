#pragma once
// Request buffers as the engine sends them to a drive, written out field by
// field from the Windows SDK layouts, for the lab's own tests of its drive
// models.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "drives/bytes.h"
#include "platform/platform.h"

namespace kel::lab::test_requests {

inline constexpr std::uint32_t kSmartRcvDriveData = 0x0007C088;
inline constexpr std::uint32_t kSmartSendDriveCommand = 0x0007C084;
inline constexpr std::uint32_t kQueryProperty = 0x002D1400;
inline constexpr std::size_t kSmartOutSize = 528;  // SENDCMDOUTPARAMS with 512 data bytes
inline constexpr std::size_t kStatusOutSize = 24;  // SENDCMDOUTPARAMS with IDEREGS

// SENDCMDINPARAMS, 33 bytes: cBufferSize @0, IDEREGS @4 (features, sector
// count, sector number, cylinder low, cylinder high, drive/head, command),
// bDriveNumber @12. SMART commands carry 0x4F/0xC2 in the cylinder registers.
inline std::vector<std::byte> smartIn(std::uint8_t command, std::uint8_t feature,
                                      std::uint8_t sectorNumber = 1,
                                      std::uint32_t bufferSize = 512) {
  std::vector<std::byte> in(33);
  drives::putLe<std::uint32_t>(in, 0, bufferSize);
  in[4] = std::byte{feature};
  in[5] = std::byte{1};
  in[6] = std::byte{sectorNumber};
  in[7] = std::byte{static_cast<std::uint8_t>(command == 0xB0 ? 0x4F : 0x00)};
  in[8] = std::byte{static_cast<std::uint8_t>(command == 0xB0 ? 0xC2 : 0x00)};
  in[9] = std::byte{0xA0};
  in[10] = std::byte{command};
  return in;
}

// STORAGE_PROPERTY_QUERY with STORAGE_PROTOCOL_SPECIFIC_DATA for NVMe, in a
// buffer of 48 + length bytes that also takes the answer: PropertyId @0,
// QueryType @4 = 0, ProtocolType @8 = 3, DataType @12 (1 identify, 2 log
// page), ProtocolDataRequestValue @16, ProtocolDataOffset @24 = 40,
// ProtocolDataLength @28.
inline std::vector<std::byte> protocolQuery(std::uint32_t property, std::uint32_t dataType,
                                            std::uint32_t requestValue, std::uint32_t length) {
  std::vector<std::byte> buffer(48 + length);
  drives::putLe<std::uint32_t>(buffer, 0, property);
  drives::putLe<std::uint32_t>(buffer, 8, 3);
  drives::putLe<std::uint32_t>(buffer, 12, dataType);
  drives::putLe<std::uint32_t>(buffer, 16, requestValue);
  drives::putLe<std::uint32_t>(buffer, 24, 40);
  drives::putLe<std::uint32_t>(buffer, 28, length);
  return buffer;
}

// A request sent and what came back in its output buffer.
struct Sent {
  Result<std::uint32_t> result;
  std::vector<std::byte> out;
  std::uint8_t driverError() const { return std::to_integer<std::uint8_t>(out[4]); }
  // SENDCMDOUTPARAMS data, from byte 16.
  std::vector<std::byte> data() const { return {out.begin() + 16, out.end()}; }
};

inline Sent smartReceive(platform::Handle& handle, std::uint8_t command, std::uint8_t feature,
                         std::uint8_t sectorNumber = 1) {
  std::vector<std::byte> out(kSmartOutSize);
  auto result = handle.control(kSmartRcvDriveData, smartIn(command, feature, sectorNumber), out);
  return {std::move(result), std::move(out)};
}

// SMART RETURN STATUS: the returned cylinder registers at 19 and 20.
inline Sent smartStatus(platform::Handle& handle) {
  std::vector<std::byte> out(kStatusOutSize);
  auto result = handle.control(kSmartSendDriveCommand, smartIn(0xB0, 0xDA, 1, 0), out);
  return {std::move(result), std::move(out)};
}

// A protocol query sent in one buffer for input and output, as the engine does.
inline Sent nvmeQuery(platform::Handle& handle, std::uint32_t property, std::uint32_t dataType,
                      std::uint32_t requestValue, std::uint32_t length) {
  auto buffer = protocolQuery(property, dataType, requestValue, length);
  auto result = handle.control(kQueryProperty, buffer, buffer);
  return {std::move(result), std::move(buffer)};
}

}  // namespace kel::lab::test_requests
