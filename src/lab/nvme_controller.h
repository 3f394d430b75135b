#pragma once
// The NVMe controller of a lab drive: the admin commands the Windows NVMe
// driver sends on behalf of a protocol query, Identify and Get Log Page.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "lab/device_data.h"

namespace kel::lab {

// A completion's status field (NVMe 1.4, completion queue entry): type and code.
struct NvmeStatus {
  std::uint8_t type = 0;  // SCT
  std::uint8_t code = 0;  // SC
};
inline constexpr NvmeStatus kNvmeInvalidField{0x0, 0x02};
inline constexpr NvmeStatus kNvmeInvalidLogPage{0x1, 0x09};

struct NvmeOutcome {
  std::optional<NvmeStatus> error;  // none: success
  Block data;                       // `length` bytes on success
};

// Identify with CNS 1 (the controller); other CNS values are refused.
NvmeOutcome nvmeIdentify(const NvmeControllerData& controller, std::uint32_t cns,
                         std::size_t length);
// Get Log Page for the logs a controller keeps: 0x01 error information,
// 0x02 SMART / health, 0x06 device self-test, 0x81 sanitize status. A longer
// read than the log returns zeros past its end.
NvmeOutcome nvmeLogPage(const NvmeControllerData& controller, std::uint32_t logId,
                        std::size_t length);

}  // namespace kel::lab
