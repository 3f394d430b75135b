/*
 * Builds one storage property query for NVMe identify or log-page data, sends it through the
 * handle in a single buffer used for both request and reply, and copies the returned data out of
 * that buffer. It tries the device-level property, then the adapter-level one, and keeps the last
 * failure to return when neither yields usable data.
 */
#include "drives/nvme_query.h"

#include "drives/bytes.h"
#include "drives/ioctl_layouts.h"

namespace kel::drives {

Result<std::vector<std::byte>> nvmeQuery(platform::Handle& handle, NvmeDataType type,
                                         std::uint32_t requestValue, std::uint32_t length) {
  using namespace ioctl;
  constexpr std::size_t kData = kPropertyQueryParameters;  // STORAGE_PROTOCOL_SPECIFIC_DATA
  Error lastError;
  for (const std::uint32_t property :
       {kStorageDeviceProtocolSpecificProperty, kStorageAdapterProtocolSpecificProperty}) {
    // The buffer holds the query header and protocol descriptor followed by room for length bytes,
    // and the reply overwrites it in place.
    std::vector<std::byte> buffer(kProtocolHeaderSize + length);
    putLe<std::uint32_t>(buffer, kPropertyQueryId, property);
    putLe<std::uint32_t>(buffer, kPropertyQueryType, kPropertyStandardQuery);
    putLe<std::uint32_t>(buffer, kData + kProtocolType, kProtocolTypeNvme);
    putLe<std::uint32_t>(buffer, kData + kProtocolDataType, static_cast<std::uint32_t>(type));
    putLe<std::uint32_t>(buffer, kData + kProtocolRequestValue, requestValue);
    putLe<std::uint32_t>(buffer, kData + kProtocolRequestSubValue, 0);
    putLe<std::uint32_t>(buffer, kData + kProtocolDataOffset, kProtocolSpecificDataSize);
    putLe<std::uint32_t>(buffer, kData + kProtocolDataLength, length);

    auto returned = handle.control(kStorageQueryProperty, buffer, buffer);
    if (!returned) {
      lastError = returned.error();
      continue;
    }
    const std::span<const std::byte> reply(buffer);
    const std::uint64_t offset = le32(reply, kProtocolDescriptorData + kProtocolDataOffset);
    const std::uint64_t size = le32(reply, kProtocolDescriptorData + kProtocolDataLength);
    // These checks keep the copy below inside the buffer whatever the driver answers. A failed
    // check moves on to the next property, just like a refused request.
    if (offset < kProtocolSpecificDataSize || size == 0 ||
        kProtocolDescriptorData + offset + size > buffer.size()) {
      lastError = Error{0, "unexpected reply"};
      continue;
    }
    const auto first = buffer.begin() + static_cast<std::ptrdiff_t>(kProtocolDescriptorData + offset);
    return std::vector<std::byte>(first, first + static_cast<std::ptrdiff_t>(size));
  }
  return lastError;
}

}  // namespace kel::drives
