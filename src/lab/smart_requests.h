#pragma once
// SMART_RCV_DRIVE_DATA and SMART_SEND_DRIVE_COMMAND on a lab disk, as the
// Windows disk driver handles them: it checks the buffers and lets through
// only the commands each request is for, then the drive's ATA device executes
// the command. A drive without an ATA device (NVMe, USB, SD, RAID ...)
// refuses both with ERROR_INVALID_FUNCTION.

#include <cstdint>
#include <span>
#include <string>

#include "lab/faults.h"
#include "lab/scenario.h"
#include "platform/result.h"

namespace kel::lab {

// "smart 0xB0/0xD5 log=0x06": the journal's words for either request.
std::string describeSmartRequest(std::span<const std::byte> in);
RequestDetail smartReceiveDetail(std::span<const std::byte> in);
RequestDetail smartSendDetail(std::span<const std::byte> in);

// IDENTIFY DEVICE and the SMART reads (data, thresholds, logs): 528 bytes out.
Result<std::uint32_t> answerSmartReceive(const DriveSpec& drive, std::span<const std::byte> in,
                                         std::span<std::byte> out, const Fault* fault);
// The SMART commands without data in; RETURN STATUS returns the registers
// (24 bytes out).
Result<std::uint32_t> answerSmartSend(const DriveSpec& drive, std::span<const std::byte> in,
                                      std::span<std::byte> out, const Fault* fault);

}  // namespace kel::lab
