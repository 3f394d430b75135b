#pragma once
// IOCTL_STORAGE_QUERY_PROPERTY with the protocol-specific properties (49 on
// the adapter, 50 on the device) on a lab disk, as the Windows NVMe driver
// answers them: it checks the query, has the controller run Identify or Get
// Log Page, and writes a STORAGE_PROTOCOL_DATA_DESCRIPTOR over the query. A
// drive without an NVMe controller refuses them with ERROR_INVALID_FUNCTION.

#include <cstdint>
#include <span>
#include <string>

#include "lab/faults.h"
#include "lab/scenario.h"
#include "platform/result.h"

namespace kel::lab {

// " nvme identify cns=1 length=4096", " nvme log=0x02 length=512": the
// journal's words after "property id=50 type=0".
std::string describeProtocolQuery(std::span<const std::byte> in);
RequestDetail protocolQueryDetail(std::span<const std::byte> in);
Result<std::uint32_t> answerProtocolQuery(const DriveSpec& drive, std::span<const std::byte> in,
                                          std::span<std::byte> out, const Fault* fault);

}  // namespace kel::lab
