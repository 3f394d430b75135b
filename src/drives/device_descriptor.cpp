/*
 * Queries the storage driver's device property and pulls the vendor, product and serial texts out
 * of the reply, at the offsets the reply itself holds.
 */
#include "drives/device_descriptor.h"

#include <array>
#include <vector>

#include "drives/bytes.h"
#include "drives/ioctl_layouts.h"
#include "drives/normalize.h"

namespace kel::drives {
namespace {

std::string textAt(std::span<const std::byte> reply, std::uint32_t offset) {
  // Offset 0 means no such text was reported; an offset beyond the returned bytes is treated the
  // same way.
  if (offset == 0 || offset >= reply.size()) return {};
  std::string text;
  // Reading stops at a NUL or at the end of the answer, so an unterminated text ends at the
  // reply's end.
  for (std::size_t i = offset; i < reply.size() && reply[i] != std::byte{0}; ++i) {
    text.push_back(static_cast<char>(reply[i]));
  }
  return trim(text);
}

}  // namespace

Result<DeviceDescriptor> deviceDescriptor(platform::Handle& handle) {
  std::array<std::byte, ioctl::kPropertyQuerySize> query{};
  putLe<std::uint32_t>(query, ioctl::kPropertyQueryId, ioctl::kStorageDeviceProperty);
  putLe<std::uint32_t>(query, ioctl::kPropertyQueryType, ioctl::kPropertyStandardQuery);
  std::vector<std::byte> reply(ioctl::kDescriptorReplySize);
  auto returned = handle.control(ioctl::kStorageQueryProperty, query, reply);
  if (!returned) return returned.error();
  // Only the bytes the driver says it returned are parsed, and le32 gives 0 for an offset field
  // lying outside them.
  const std::span<const std::byte> answer(reply.data(), std::min<std::size_t>(*returned, reply.size()));
  return DeviceDescriptor{
      .vendor = textAt(answer, le32(answer, ioctl::kDescriptorVendorIdOffset)),
      .product = textAt(answer, le32(answer, ioctl::kDescriptorProductIdOffset)),
      .serial = textAt(answer, le32(answer, ioctl::kDescriptorSerialNumberOffset)),
  };
}

}  // namespace kel::drives
