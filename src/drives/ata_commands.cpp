/*
 * Builds the driver's SMART command request block from a register set and sends it. ataCommand and
 * ataCommandLBA read one data sector back, and ataSmartStatus reads only the registers the drive
 * returns. Every request addresses the master device with drive number 0. The data paths report a
 * failed request or a nonzero driver error byte as an error, while the status path reports an
 * invalid result instead.
 */
#include "drives/ata_commands.h"

#include <algorithm>

#include "drives/bytes.h"
#include "drives/ioctl_layouts.h"

namespace kel::drives {
namespace {

constexpr std::uint8_t kSmartCommand = 0xB0;
constexpr std::uint8_t kSmartCylLow = 0x4F;
constexpr std::uint8_t kSmartCylHigh = 0xC2;
constexpr std::uint8_t kReturnStatusFeature = 0xDA;
constexpr std::uint8_t kThresholdExceededCylLow = 0xF4;
constexpr std::uint8_t kThresholdExceededCylHigh = 0x2C;
constexpr std::uint8_t kDriveHeadMaster = 0xA0;

// The task-file values for one command. Sector count and number default to 1, so ataCommand
// requests a single sector numbered 1.
struct Registers {
  std::uint8_t feature = 0;
  std::uint8_t sectorCount = 1;
  std::uint8_t sectorNumber = 1;
  std::uint8_t cylLow = 0;
  std::uint8_t cylHigh = 0;
  std::uint8_t command = 0;
};

// SENDCMDINPARAMS, field by field.
std::array<std::byte, ioctl::kSendCmdInSize> sendCmdIn(std::uint32_t bufferSize,
                                                       const Registers& registers) {
  // The block starts zeroed, so every field not written below stays 0.
  std::array<std::byte, ioctl::kSendCmdInSize> in{};
  putLe<std::uint32_t>(in, ioctl::kSendCmdInBufferSize, bufferSize);
  const auto reg = [&](std::size_t offset, std::uint8_t value) {
    in[ioctl::kSendCmdInRegisters + offset] = std::byte{value};
  };
  reg(ioctl::kRegFeatures, registers.feature);
  reg(ioctl::kRegSectorCount, registers.sectorCount);
  reg(ioctl::kRegSectorNumber, registers.sectorNumber);
  reg(ioctl::kRegCylLow, registers.cylLow);
  reg(ioctl::kRegCylHigh, registers.cylHigh);
  reg(ioctl::kRegDriveHead, kDriveHeadMaster);
  reg(ioctl::kRegCommand, registers.command);
  in[ioctl::kSendCmdInDriveNumber] = std::byte{0};
  return in;
}

Result<AtaSector> dataIn(platform::Handle& handle, const Registers& registers) {
  // The buffer size field announces one sector of data to come back.
  const auto in = sendCmdIn(ioctl::kAtaSectorSize, registers);
  // The answer is the fixed output header followed directly by the sector's bytes.
  std::array<std::byte, ioctl::kSendCmdOutData + ioctl::kAtaSectorSize> out{};
  auto returned = handle.control(ioctl::kSmartRcvDriveData, in, out);
  if (!returned) return returned.error();
  const auto driverError = std::to_integer<int>(out[ioctl::kSendCmdOutDriverError]);
  // The error carries code 0 because the request itself succeeded; only the driver's byte reports
  // the problem.
  if (driverError != 0) return Error{0, "drive error " + std::to_string(driverError)};
  AtaSector sector;
  std::copy_n(out.begin() + ioctl::kSendCmdOutData, sector.size(), sector.begin());
  return sector;
}

}  // namespace

Result<AtaSector> ataCommand(platform::Handle& handle, std::uint8_t feature, std::uint8_t command) {
  // Only command 0xB0 gets the SMART cylinder signature; any other command sends zeros in both
  // cylinder registers.
  const bool smart = command == kSmartCommand;
  return dataIn(handle, {.feature = feature,
                         .cylLow = smart ? kSmartCylLow : std::uint8_t{0},
                         .cylHigh = smart ? kSmartCylHigh : std::uint8_t{0},
                         .command = command});
}

Result<AtaSector> ataCommandLBA(platform::Handle& handle, std::uint8_t feature, std::uint8_t command,
                                std::uint8_t lbaLow) {
  return dataIn(handle, {.feature = feature,
                         .sectorNumber = lbaLow,
                         .cylLow = kSmartCylLow,
                         .cylHigh = kSmartCylHigh,
                         .command = command});
}

// No data buffer is sent (size 0); the verdict comes from the registers the drive hands back.
SmartStatus ataSmartStatus(platform::Handle& handle) {
  const auto in = sendCmdIn(0, {.feature = kReturnStatusFeature,
                                .cylLow = kSmartCylLow,
                                .cylHigh = kSmartCylHigh,
                                .command = kSmartCommand});
  // This is room for the output header up to the returned registers, plus eight register bytes.
  std::array<std::byte, ioctl::kSendCmdOutRegisters + 8> out{};
  auto returned = handle.control(ioctl::kSmartSendDriveCommand, in, out);
  // A failed request or a driver error yields the default {false, false}, so callers must check
  // valid before trusting thresholdExceeded.
  if (!returned || out[ioctl::kSendCmdOutDriverError] != std::byte{0}) return {};
  const auto cylLow = std::to_integer<std::uint8_t>(out[ioctl::kSendCmdOutRegisters + ioctl::kRegCylLow]);
  const auto cylHigh =
      std::to_integer<std::uint8_t>(out[ioctl::kSendCmdOutRegisters + ioctl::kRegCylHigh]);
  // Only the one exceeded signature pair counts; any other register values read as not exceeded.
  return {.thresholdExceeded =
              cylLow == kThresholdExceededCylLow && cylHigh == kThresholdExceededCylHigh,
          .valid = true};
}

}  // namespace kel::drives
