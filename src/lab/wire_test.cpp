// The lab's decoding and encoding against bytes written out by hand from the
// Windows SDK layouts (winioctl.h, x64).

#include "lab/wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/win_errors.h"

namespace kel::lab::wire {
namespace {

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
  const auto expected = bytes({
      0x01, 0xDB, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,  // Cylinders
      0x0C, 0x00, 0x00, 0x00,                          // MediaType FixedMedia
      0xFF, 0x00, 0x00, 0x00,                          // TracksPerCylinder
      0x3F, 0x00, 0x00, 0x00,                          // SectorsPerTrack
      0x00, 0x02, 0x00, 0x00,                          // BytesPerSector
      0x00, 0x60, 0xDB, 0xE0, 0xE8, 0x00, 0x00, 0x00,  // DiskSize
  });
  std::vector<std::byte> out(256, std::byte{0xAA});
  const auto written = encodeGeometry(geometry, out);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, 32u);
  EXPECT_EQ(std::vector<std::byte>(out.begin(), out.begin() + 32), expected);
  EXPECT_EQ(out[32], std::byte{0xAA}) << "nothing is written after the fixed part";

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
  const auto partial = encodeDeviceDescriptor(descriptor, header);
  ASSERT_TRUE(partial.has_value());
  EXPECT_EQ(*partial, 16u);
  EXPECT_EQ(header, std::vector<std::byte>(expected.begin(), expected.begin() + 16));

  std::vector<std::byte> tiny(7);
  const auto refused = encodeDeviceDescriptor(descriptor, tiny);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, win::kErrorInsufficientBuffer);
}

}  // namespace
}  // namespace kel::lab::wire
