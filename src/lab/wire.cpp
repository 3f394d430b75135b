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

}  // namespace

Result<PropertyQuery> decodePropertyQuery(std::span<const std::byte> in) {
  if (in.size() < property_query::kQueryType + 4) return windowsError(win::kErrorInvalidParameter);
  return PropertyQuery{le32(in, property_query::kPropertyId), le32(in, property_query::kQueryType)};
}

Result<std::uint32_t> encodeGeometry(const Geometry& geometry, std::span<std::byte> out) {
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
  std::vector<std::byte> whole(field::kRawDeviceProperties);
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
  const auto rawLength = static_cast<std::uint32_t>(whole.size() - field::kRawDeviceProperties);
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

  const std::size_t moved = std::min(out.size(), whole.size());
  std::copy_n(whole.begin(), moved, out.begin());
  return static_cast<std::uint32_t>(moved);
}

}  // namespace kel::lab::wire
