/*
 * Emulates a drive's reply to one ATA command. executeAta dispatches on the command register; for
 * SMART, smart checks the key in LBA mid and high first and then the subcommand in features. Every
 * reply starts as a copy of the host's registers, and aborted or completed rewrites the status and
 * error.
 */
#include "lab/ata_device.h"

#include "lab/smart_builder.h"

namespace kel::lab {

namespace {

constexpr std::uint8_t kIdentifyDevice = 0xEC;
constexpr std::uint8_t kSmart = 0xB0;
// SMART subcommands in the features register (ACS-3, SMART feature set).
constexpr std::uint8_t kReadData = 0xD0;
constexpr std::uint8_t kReadThresholds = 0xD1;
constexpr std::uint8_t kReadLog = 0xD5;
constexpr std::uint8_t kReturnStatus = 0xDA;
// The key every SMART command carries in LBA mid and high; RETURN STATUS
// answers with it, or with the second pair when a threshold is exceeded.
constexpr std::uint8_t kSmartKeyMid = 0x4F;
constexpr std::uint8_t kSmartKeyHigh = 0xC2;
constexpr std::uint8_t kExceededMid = 0xF4;
constexpr std::uint8_t kExceededHigh = 0x2C;
// SMART logs kept by the device.
constexpr std::uint8_t kSummaryErrorLog = 0x01;
constexpr std::uint8_t kSelfTestLog = 0x06;

// The data stays empty and the other registers echo the command, with ABRT in the error register
// and ERR in status.
AtaOutcome aborted(const AtaTaskFile& command) {
  AtaOutcome outcome{.aborted = true, .returned = command};
  outcome.returned.features = kAtaErrorAbort;
  outcome.returned.command = kAtaStatusError;
  return outcome;
}

AtaOutcome completed(const AtaTaskFile& command, Block data = {}) {
  AtaOutcome outcome{.returned = command, .data = std::move(data)};
  outcome.returned.features = 0;
  outcome.returned.command = kAtaStatusReady;
  return outcome;
}

AtaOutcome smart(const AtaDeviceData& device, const AtaTaskFile& command) {
  // A wrong key aborts the command before any subcommand is looked at, RETURN STATUS included.
  if (command.lbaMid != kSmartKeyMid || command.lbaHigh != kSmartKeyHigh) return aborted(command);
  switch (command.features) {
    case kReadData:
      return completed(command, device.smartData);
    case kReadThresholds:
      return completed(command, device.smartThresholds);
    case kReadLog:
      // A zero sector count is refused. Any nonzero count gets the same log data, and only the
      // summary error log and the self-test log are served.
      if (command.sectorCount == 0) return aborted(command);
      if (command.lbaLow == kSummaryErrorLog) return completed(command, buildSummaryErrorLog());
      if (command.lbaLow == kSelfTestLog) return completed(command, buildSelfTestLog());
      return aborted(command);
    case kReturnStatus: {
      AtaOutcome outcome = completed(command);
      // Otherwise LBA mid and high keep the key copied from the command, 4Fh and C2h, which is the
      // passing answer.
      if (device.selfAssessmentFails) {
        outcome.returned.lbaMid = kExceededMid;
        outcome.returned.lbaHigh = kExceededHigh;
      }
      return outcome;
    }
    default:
      return aborted(command);
  }
}

}  // namespace

AtaOutcome executeAta(const AtaDeviceData& device, const AtaTaskFile& command) {
  switch (command.command) {
    case kIdentifyDevice:
      return completed(command, device.identify);
    case kSmart:
      return smart(device, command);
    default:
      return aborted(command);
  }
}

}  // namespace kel::lab
