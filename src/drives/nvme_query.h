#pragma once
// NVMe identify data and log pages through the storage driver's protocol query.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace kel::drives {

enum class NvmeDataType : std::uint32_t { kIdentify = 1, kLogPage = 2 };

// Asks the device-level property first and the adapter-level one when the
// driver refuses it; returns `length` bytes, or the last error ("unexpected
// reply" for an answer whose data would not lie inside the buffer).
Result<std::vector<std::byte>> nvmeQuery(platform::Handle& handle, NvmeDataType type,
                                         std::uint32_t requestValue, std::uint32_t length);

}  // namespace kel::drives
