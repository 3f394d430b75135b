/*
 * Answers SMART_RCV_DRIVE_DATA and SMART_SEND_DRIVE_COMMAND for a lab drive. Each request is
 * decoded and checked in the disk driver's order: an ATA device must exist, the input must decode,
 * the ATA command must be one the request carries, and the output must have room. Only then does
 * `execute` run the command on a copy of the drive's ATA data and encode the reply. A matching
 * fault can change that copy before the command runs, or replace the result with a driver error
 * byte. The describe and detail functions decode the same input only to name the request and list
 * what it carries.
 */
#include "lab/smart_requests.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "lab/ata_device.h"
#include "lab/smart_builder.h"
#include "lab/windows_error.h"
#include "lab/wire.h"
#include "lab/wire_layouts.h"
#include "platform/win_errors.h"

namespace kel::lab {

namespace {

// The SMART subcommands the disk driver passes on with SMART_SEND_DRIVE_COMMAND
// (ntdddisk.h): autosave, save attributes, execute off-line, write log,
// enable, disable, return status, automatic off-line.
constexpr std::array<std::uint8_t, 8> kSendFeatures{0xD2, 0xD3, 0xD4, 0xD6, 0xD8, 0xD9, 0xDA, 0xDB};

// Eight chars hold "0xFF" and the terminator with room to spare.
std::string hexRegister(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// A SMART subcommand is the SMART command register together with a particular features value.
// Other commands never match, whatever their features register holds.
bool isSmart(const AtaTaskFile& regs, std::uint8_t feature) {
  return regs.command == wire::kSmartCmd && regs.features == feature;
}

// Fault rules and the journal see the command and feature. They also see the log address, but only
// for READ LOG, where the low LBA register holds it.
RequestDetail baseDetail(const wire::SmartRequest& request) {
  const AtaTaskFile& regs = request.registers;
  RequestDetail detail{
      .ataCommand = regs.command, .ataFeature = regs.features, .driverStatus = true};
  if (isSmart(regs, wire::kSmartReadLog)) detail.logAddress = regs.lbaLow;
  return detail;
}

// The drive executes the command; a bend of the rule that fired changes what
// the drive holds or what the driver reports.
Result<std::uint32_t> execute(const AtaDeviceData& held, const wire::SmartRequest& request,
                              bool returnsRegisters, std::span<std::byte> out, const Fault* fault) {
  // The drive's data is copied, so a reply fault changes this one answer and never the spec that
  // later requests read. For example, an empty table does not persist.
  AtaDeviceData device = held;
  if (fault != nullptr && fault->action == FaultAction::kReply) {
    if (fault->reply == ReplyForm::kEmptyTable)
      device.smartData = withoutAttributes(device.smartData);
    if (fault->reply == ReplyForm::kThresholdExceeded) device.selfAssessmentFails = true;
  }
  const AtaOutcome outcome = executeAta(device, request.registers);
  wire::SmartReply reply;
  // A driverError fault wins over the drive's own outcome. Its error byte defaults to
  // kSmartIdeError (bDriverError 1 in the tests), and the IDE error is ABRT.
  if (fault != nullptr && fault->action == FaultAction::kDriverError) {
    reply.driverError = static_cast<std::uint8_t>(fault->error.value_or(wire::kSmartIdeError));
    reply.ideError = kAtaErrorAbort;
  } else if (outcome.aborted) {
    // The returned features slot carries the drive's error register, so an abort reports it as
    // bIDEError.
    reply.driverError = wire::kSmartIdeError;
    reply.ideError = outcome.returned.features;
  } else {
    reply.data = outcome.data;
  }
  // Only RETURN STATUS copies the task file back. Its cylinder registers show whether the
  // self-assessment passed.
  if (returnsRegisters) reply.registers = outcome.returned;
  return wire::encodeSmartReply(reply, out);
}

}  // namespace

// An undecodable input still yields a journal line. The feature and log parts are added only where
// they apply.
std::string describeSmartRequest(std::span<const std::byte> in) {
  const auto request = wire::decodeSmartRequest(in);
  if (!request) return "smart (short input)";
  const AtaTaskFile& regs = request->registers;
  std::string words = "smart " + hexRegister(regs.command);
  if (regs.command == wire::kSmartCmd) words += "/" + hexRegister(regs.features);
  if (isSmart(regs, wire::kSmartReadLog)) words += " log=" + hexRegister(regs.lbaLow);
  return words;
}

// Only READ ATTRIBUTES can take the emptyTable reply form. Any other request, such as IDENTIFY,
// cannot be bent that way.
RequestDetail smartReceiveDetail(std::span<const std::byte> in) {
  const auto request = wire::decodeSmartRequest(in);
  if (!request) return {};
  RequestDetail detail = baseDetail(*request);
  if (isSmart(request->registers, wire::kReadAttributes))
    detail.replyForms = formBit(ReplyForm::kEmptyTable);
  return detail;
}

// Only RETURN STATUS can take the thresholdExceeded form.
RequestDetail smartSendDetail(std::span<const std::byte> in) {
  const auto request = wire::decodeSmartRequest(in);
  if (!request) return {};
  RequestDetail detail = baseDetail(*request);
  if (isSmart(request->registers, wire::kReturnSmartStatus))
    detail.replyForms = formBit(ReplyForm::kThresholdExceeded);
  return detail;
}

// The missing-ATA-device check comes before decoding. That is why NVMe, USB, SD and RAID drives
// give ERROR_INVALID_FUNCTION even when the input is short.
Result<std::uint32_t> answerSmartReceive(const DriveSpec& drive, std::span<const std::byte> in,
                                         std::span<std::byte> out, const Fault* fault) {
  if (!drive.ata) return windowsError(win::kErrorInvalidFunction);
  const auto request = wire::decodeSmartRequest(in);
  if (!request) return request.error();
  const AtaTaskFile& regs = request->registers;
  // Only IDENTIFY and the three SMART reads pass. For instance, RETURN STATUS sent through this
  // request is refused as an invalid parameter.
  const bool passed = regs.command == wire::kIdCmd || isSmart(regs, wire::kReadAttributes) ||
                      isSmart(regs, wire::kReadThresholds) || isSmart(regs, wire::kSmartReadLog);
  if (!passed) return windowsError(win::kErrorInvalidParameter);
  // The header plus one 512-byte sector gives the 528 bytes the header file names. 527 bytes fails
  // with insufficient buffer.
  if (out.size() < wire::send_cmd_out::kBuffer + wire::kAtaSectorSize)
    return windowsError(win::kErrorInsufficientBuffer);
  return execute(*drive.ata, *request, false, out, fault);
}

Result<std::uint32_t> answerSmartSend(const DriveSpec& drive, std::span<const std::byte> in,
                                      std::span<std::byte> out, const Fault* fault) {
  if (!drive.ata) return windowsError(win::kErrorInvalidFunction);
  const auto request = wire::decodeSmartRequest(in);
  if (!request) return request.error();
  const AtaTaskFile& regs = request->registers;
  // The send request only carries the eight subcommands in kSendFeatures, so a SMART read sent
  // this way is refused.
  if (regs.command != wire::kSmartCmd ||
      std::ranges::find(kSendFeatures, regs.features) == kSendFeatures.end()) {
    return windowsError(win::kErrorInvalidParameter);
  }
  // Only RETURN STATUS needs room for the registers, 24 bytes in all per the header. Any other
  // subcommand needs the bare output header.
  const bool returnsRegisters = regs.features == wire::kReturnSmartStatus;
  const std::size_t needed =
      wire::send_cmd_out::kBuffer + (returnsRegisters ? wire::ide_regs::kSize : 0);
  if (out.size() < needed) return windowsError(win::kErrorInsufficientBuffer);
  return execute(*drive.ata, *request, returnsRegisters, out, fault);
}

}  // namespace kel::lab
