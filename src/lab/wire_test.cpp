// The lab's decoding and encoding against bytes written out by hand from the
// Windows SDK layouts (winioctl.h, x64).

#include "lab/wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/win_errors.h"

namespace kel::lab::wire {
namespace {

// Checks the lab's wire codecs against hand-packed little-endian images of the Windows storage
// structures: each test decodes a request buffer and compares fields, or encodes a reply and
// compares exact bytes. Decoders take a byte span and fail with kErrorInvalidParameter when it is
// too short. Encoders write into a caller's span, return the byte count written, and fail with
// kErrorInsufficientBuffer below a size each test probes; the device descriptor encoder instead
// fills a short buffer with its leading bytes. Output buffers are often pre-filled with a marker
// byte so a test can see that nothing past the returned count changed.
std::vector<std::byte> bytes(std::initializer_list<std::uint8_t> values) {
  std::vector<std::byte> result;
  for (const auto value : values) result.push_back(static_cast<std::byte>(value));
  return result;
}

TEST(LabWire, DecodesPropertyQueries) {
  struct Case {
    std::vector<std::byte> in;
    std::uint32_t propertyId;
    std::uint32_t queryType;
  };
  // Only PropertyId and QueryType are read, as two little-endian 32-bit fields, so the 12-byte
  // form (AdditionalParameters padded to four) and the bare 8-byte form decode alike.
  const Case cases[] = {
      // StorageDeviceProperty, PropertyStandardQuery, one byte of AdditionalParameters and padding.
      {bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), 0, 0},
      // StorageDeviceProtocolSpecificProperty (50), PropertyExistsQuery.
      {bytes({0x32, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), 50, 1},
      // The two fields alone are enough to decode.
      {bytes({0x31, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), 49, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.propertyId);
    const auto query = decodePropertyQuery(c.in);
    ASSERT_TRUE(query.has_value());
    EXPECT_EQ(query->propertyId, c.propertyId);
    EXPECT_EQ(query->queryType, c.queryType);
  }

  // Seven bytes cannot hold both fields, so decoding fails instead of reading QueryType past the
  // end.
  const auto shortQuery = decodePropertyQuery(bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  ASSERT_FALSE(shortQuery.has_value());
  EXPECT_EQ(shortQuery.error().code, win::kErrorInvalidParameter);
}

TEST(LabWire, EncodesDriveGeometry) {
  const Geometry geometry{.cylinders = 121601,
                          .mediaType = 12,
                          .tracksPerCylinder = 255,
                          .sectorsPerTrack = 63,
                          .bytesPerSector = 512,
                          .diskSize = 1000204886016};
  // Cylinders 121601 is 0x1DB01, stored low byte first. DiskSize is the field as given, not
  // derived from the geometry: 121601 × 255 × 63 × 512 would be 1000202273280, and the expected
  // bytes hold 1000204886016.
  const auto expected = bytes({
      0x01, 0xDB, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,  // Cylinders
      0x0C, 0x00, 0x00, 0x00,                          // MediaType FixedMedia
      0xFF, 0x00, 0x00, 0x00,                          // TracksPerCylinder
      0x3F, 0x00, 0x00, 0x00,                          // SectorsPerTrack
      0x00, 0x02, 0x00, 0x00,                          // BytesPerSector
      0x00, 0x60, 0xDB, 0xE0, 0xE8, 0x00, 0x00, 0x00,  // DiskSize
  });
  // The 0xAA fill makes any write past the 32-byte structure visible.
  std::vector<std::byte> out(256, std::byte{0xAA});
  const auto written = encodeGeometry(geometry, out);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, 32u);
  EXPECT_EQ(std::vector<std::byte>(out.begin(), out.begin() + 32), expected);
  EXPECT_EQ(out[32], std::byte{0xAA}) << "nothing is written after the fixed part";

  // One byte short of the fixed 32, the geometry encoder fails instead of writing a prefix as the
  // device descriptor encoder does.
  std::vector<std::byte> small(31);
  const auto refused = encodeGeometry(geometry, small);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, win::kErrorInsufficientBuffer);
}

TEST(LabWire, EncodesDeviceDescriptorWithTextsAfterTheFixedFields) {
  const DeviceDescriptor descriptor{.removableMedia = false,
                                    .commandQueueing = true,
                                    .busType = 17,
                                    .vendorId = "NVMe",
                                    .productId = "X",
                                    .productRevision = "1",
                                    .serialNumber = std::nullopt};
  // The 36 fixed bytes are followed by each present text with its terminating zero: NVMe at 36
  // runs to 41, X to 43, 1 to 45, which is Size, and RawPropertiesLength is 45 − 36 = 9. An absent
  // serial number gets offset 0 and no bytes; Version stays 40 whatever is written.
  const auto expected = bytes({
      0x28, 0x00, 0x00, 0x00,  // Version = sizeof(STORAGE_DEVICE_DESCRIPTOR)
      0x2D, 0x00, 0x00, 0x00,  // Size = 45
      0x00, 0x00, 0x00, 0x01,  // DeviceType, DeviceTypeModifier, RemovableMedia, CommandQueueing
      0x24, 0x00, 0x00, 0x00,  // VendorIdOffset = 36
      0x29, 0x00, 0x00, 0x00,  // ProductIdOffset = 41
      0x2B, 0x00, 0x00, 0x00,  // ProductRevisionOffset = 43
      0x00, 0x00, 0x00, 0x00,  // SerialNumberOffset: none
      0x11, 0x00, 0x00, 0x00,  // BusType = BusTypeNvme
      0x09, 0x00, 0x00, 0x00,  // RawPropertiesLength
      'N',  'V',  'M',  'e',  0x00, 'X', 0x00, '1', 0x00,
  });
  std::vector<std::byte> out(1024);
  const auto written = encodeDeviceDescriptor(descriptor, out);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, expected.size());
  EXPECT_EQ(std::vector<std::byte>(out.begin(),
                                   out.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);

  // A short buffer gets the first bytes, whose Size says how much to ask for.
  std::vector<std::byte> header(16);
  // The return is 16, not 45, and bytes 4 to 7 of those 16 already hold Size 45.
  const auto partial = encodeDeviceDescriptor(descriptor, header);
  ASSERT_TRUE(partial.has_value());
  EXPECT_EQ(*partial, 16u);
  EXPECT_EQ(header, std::vector<std::byte>(expected.begin(), expected.begin() + 16));

  // Seven bytes cannot hold Version and Size together, and here the encoder refuses.
  std::vector<std::byte> tiny(7);
  const auto refused = encodeDeviceDescriptor(descriptor, tiny);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, win::kErrorInsufficientBuffer);
}

TEST(LabWire, DecodesSmartRequests) {
  // SENDCMDINPARAMS for SMART READ LOG of the self-test log, as ntdddisk.h
  // packs it: cBufferSize, IDEREGS, bDriveNumber, 19 reserved bytes, bBuffer.
  const auto readLog = bytes({
      0x00, 0x02, 0x00, 0x00,  // cBufferSize = 512
      0xD5, 0x01, 0x06, 0x4F,
      0xC2, 0xA0, 0xB0, 0x00,  // features, count, sector, cyl lo/hi, dh, cmd
      0x00,                    // bDriveNumber
      0x00, 0x00, 0x00,        // bReserved
      0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00,  // dwReserved
      0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00,  //
      0x00,                    // bBuffer
  });
  // IDEREGS maps by position: sector number to lbaLow, cylinder low and high to lbaMid and
  // lbaHigh, drive/head to device. The full image is 4 + 8 + 1 + 3 + 16 + 1 = 33 bytes.
  const auto request = decodeSmartRequest(readLog);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->bufferSize, 512u);
  EXPECT_EQ(request->registers.features, 0xD5);
  EXPECT_EQ(request->registers.sectorCount, 1);
  EXPECT_EQ(request->registers.lbaLow, 0x06);
  EXPECT_EQ(request->registers.lbaMid, 0x4F);
  EXPECT_EQ(request->registers.lbaHigh, 0xC2);
  EXPECT_EQ(request->registers.device, 0xA0);
  EXPECT_EQ(request->registers.command, 0xB0);
  EXPECT_EQ(request->driveNumber, 0);

  // The driver accepts the structure without its one byte of buffer.
  EXPECT_TRUE(decodeSmartRequest(std::span(readLog).first(32)).has_value());
  // 31 bytes cuts into the reserved words, so decoding fails.
  const auto shortInput = decodeSmartRequest(std::span(readLog).first(31));
  ASSERT_FALSE(shortInput.has_value());
  EXPECT_EQ(shortInput.error().code, win::kErrorInvalidParameter);
}

TEST(LabWire, EncodesSmartReplies) {
  // 512 data bytes need 528 of output: a 16-byte header, then the data, with cBufferSize set to
  // 512.
  std::vector<std::byte> data(512, std::byte{0x5A});
  std::vector<std::byte> out(528, std::byte{0xEE});
  const auto withData = encodeSmartReply({.data = data}, out);
  ASSERT_TRUE(withData.has_value());
  EXPECT_EQ(*withData, 528u);
  // cBufferSize, bDriverError, bIDEError, then reserved bytes up to the data at 16.
  EXPECT_EQ(std::vector<std::byte>(out.begin(), out.begin() + 16),
            bytes({0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                   0x00, 0x00, 0x00}));
  EXPECT_EQ(std::vector<std::byte>(out.begin() + 16, out.end()), data);

  // SMART RETURN STATUS: the returned IDEREGS at 16 with the threshold key.
  std::vector<std::byte> status(24, std::byte{0xEE});
  const AtaTaskFile returned{.features = 0x00,
                             .sectorCount = 0x01,
                             .lbaLow = 0x01,
                             .lbaMid = 0xF4,
                             .lbaHigh = 0x2C,
                             .device = 0xA0,
                             .command = 0x50};
  // The registers land in bytes 16 to 23 in IDEREGS order with the last reserved byte zero;
  // cBufferSize becomes 8, the size of those registers, so the reply is 24 bytes.
  ASSERT_EQ(*encodeSmartReply({.registers = returned}, status), 24u);
  EXPECT_EQ(status,
            bytes({0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0xF4, 0x2C, 0xA0, 0x50, 0x00}));

  // A driver error: bDriverError and the drive's error register, no data.
  std::vector<std::byte> refused(528, std::byte{0xEE});
  // With neither data nor registers only the 16-byte header is written, the driver and IDE errors
  // at bytes 4 and 5; the untouched 0xEE at 16 shows where the encoder stops.
  ASSERT_EQ(*encodeSmartReply({.driverError = 1, .ideError = 0x04}, refused), 16u);
  EXPECT_EQ(refused[4], std::byte{0x01});
  EXPECT_EQ(refused[5], std::byte{0x04});
  EXPECT_EQ(refused[16], std::byte{0xEE}) << "nothing past the header";

  // 527 is one short of 16 + 512, so the data reply is refused.
  std::vector<std::byte> small(527);
  EXPECT_EQ(encodeSmartReply({.data = data}, small).error().code, win::kErrorInsufficientBuffer);
}

// The query for the NVMe health log with the buffer the answer comes back in.
std::vector<std::byte> healthLogQuery() {
  // ProtocolDataOffset counts from the protocol-specific block, which starts at byte 8 after
  // PropertyId and QueryType; 8 + 40 puts the log at byte 48, right after this 48-byte header.
  auto query = bytes({
      0x32, 0x00, 0x00, 0x00,  // PropertyId = StorageDeviceProtocolSpecificProperty
      0x00, 0x00, 0x00, 0x00,  // QueryType = PropertyStandardQuery
      0x03, 0x00, 0x00, 0x00,  // ProtocolType = ProtocolTypeNvme
      0x02, 0x00, 0x00, 0x00,  // DataType = NVMeDataTypeLogPage
      0x02, 0x00, 0x00, 0x00,  // ProtocolDataRequestValue = log 0x02
      0x00, 0x00, 0x00, 0x00,  // ProtocolDataRequestSubValue
      0x28, 0x00, 0x00, 0x00,  // ProtocolDataOffset = 40
      0x00, 0x02, 0x00, 0x00,  // ProtocolDataLength = 512
      0x00, 0x00, 0x00, 0x00,  // FixedProtocolReturnData
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // SubValue2..4
  });
  // The same buffer serves as the reply area: 48 header bytes plus the 512-byte log page, 560 in
  // all.
  query.resize(48 + 512);
  return query;
}

TEST(LabWire, DecodesProtocolQueries) {
  const auto buffer = healthLogQuery();
  const auto query = decodeProtocolQuery(buffer);
  ASSERT_TRUE(query.has_value());
  EXPECT_EQ(query->propertyId, 50u);
  EXPECT_EQ(query->queryType, 0u);
  EXPECT_EQ(query->protocolType, 3u);
  EXPECT_EQ(query->dataType, 2u);
  EXPECT_EQ(query->requestValue, 2u);
  EXPECT_EQ(query->requestSubValue, 0u);
  EXPECT_EQ(query->dataOffset, 40u);
  EXPECT_EQ(query->dataLength, 512u);

  // 47 bytes cuts into the last reserved word, so the query is refused although its meaningful
  // fields fit.
  const auto shortQuery = decodeProtocolQuery(std::span(buffer).first(47));
  ASSERT_FALSE(shortQuery.has_value());
  EXPECT_EQ(shortQuery.error().code, win::kErrorInvalidParameter);
}

TEST(LabWire, EncodesProtocolRepliesOverTheQuery) {
  auto buffer = healthLogQuery();
  // The decoded query is held by value, because the reply is then written over the same bytes it
  // was read from.
  const auto query = *decodeProtocolQuery(buffer);
  const std::vector<std::byte> log(512, std::byte{0x33});
  // Offset 40 and length 512 give 48 + 512 = 560 bytes. The first 8 bytes change from PropertyId
  // and QueryType to the descriptor's Version and Size, both 48, and the protocol fields follow at
  // byte 8 as in the query.
  const auto written = encodeProtocolReply(query, 40, 512, log, buffer);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, 560u);
  EXPECT_EQ(std::vector<std::byte>(buffer.begin(), buffer.begin() + 48),
            bytes({
                0x30, 0x00, 0x00, 0x00,  // Version = sizeof(STORAGE_PROTOCOL_DATA_DESCRIPTOR)
                0x30, 0x00, 0x00, 0x00,  // Size
                0x03, 0x00, 0x00, 0x00,  // ProtocolType
                0x02, 0x00, 0x00, 0x00,  // DataType
                0x02, 0x00, 0x00, 0x00,  // ProtocolDataRequestValue
                0x00, 0x00, 0x00, 0x00,  // ProtocolDataRequestSubValue
                0x28, 0x00, 0x00, 0x00,  // ProtocolDataOffset
                0x00, 0x02, 0x00, 0x00,  // ProtocolDataLength
                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            }));
  EXPECT_EQ(std::vector<std::byte>(buffer.begin() + 48, buffer.end()), log);

  // 559 is one byte short of the 560 the reply needs.
  std::vector<std::byte> small(559);
  EXPECT_EQ(encodeProtocolReply(query, 40, 512, log, small).error().code,
            win::kErrorInsufficientBuffer);
}

}  // namespace
}  // namespace kel::lab::wire
