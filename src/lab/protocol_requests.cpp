/*
 * Serves protocol-specific storage property queries on a lab drive. The query is decoded from the
 * input buffer and checked the way the NVMe driver would check it. The matching NVMe command then
 * runs on the drive's controller data, and the reply is encoded into the output buffer.
 * describeProtocolQuery and protocolQueryDetail decode the same input for the journal and for
 * fault matching. answerProtocolQuery receives the matched fault and may bend the reply header's
 * offset or length.
 */
#include "lab/protocol_requests.h"

#include <cstdio>

#include "lab/nvme_controller.h"
#include "lab/windows_error.h"
#include "lab/wire.h"
#include "lab/wire_layouts.h"
#include "platform/win_errors.h"

namespace kel::lab {

namespace {

// What a faulty driver writes as ProtocolDataOffset: inside the protocol
// data itself, below its end at 40.
constexpr std::uint32_t kBadOffset = 32;

// Two uppercase hex digits with a prefix: 2 becomes "0x02", and 0x81 stays "0x81".
std::string hexLogId(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

}  // namespace

std::string describeProtocolQuery(std::span<const std::byte> in) {
  const auto query = wire::decodeProtocolQuery(in);
  if (!query) return " (short protocol data)";
  const std::string length = " length=" + std::to_string(query->dataLength);
  if (query->protocolType != wire::kProtocolTypeNvme)
    return " protocol=" + std::to_string(query->protocolType);
  switch (query->dataType) {
    case wire::kNvmeDataTypeIdentify:
      return " nvme identify cns=" + std::to_string(query->requestValue) + length;
    case wire::kNvmeDataTypeLogPage:
      return " nvme log=" + hexLogId(query->requestValue) + length;
    default:
      return " nvme data=" + std::to_string(query->dataType);
  }
}

RequestDetail protocolQueryDetail(std::span<const std::byte> in) {
  const auto query = wire::decodeProtocolQuery(in);
  // An undecodable or non-NVMe query yields an empty detail.
  if (!query || query->protocolType != wire::kProtocolTypeNvme) return {};
  // Every NVMe query offers all three reply forms. At most one of cns and logPage is set,
  // depending on the data type.
  RequestDetail detail{.replyForms = formBit(ReplyForm::kBadOffset) |
                                     formBit(ReplyForm::kZeroLength) |
                                     formBit(ReplyForm::kPastBuffer)};
  if (query->dataType == wire::kNvmeDataTypeIdentify) detail.cns = query->requestValue;
  if (query->dataType == wire::kNvmeDataTypeLogPage) detail.logPage = query->requestValue;
  return detail;
}

Result<std::uint32_t> answerProtocolQuery(const DriveSpec& drive, std::span<const std::byte> in,
                                          std::span<std::byte> out, const Fault* fault) {
  // The order of these checks decides which error a query with several faults gets. It runs:
  // controller, decoding, protocol, offset and length, buffer size, then data type.
  if (!drive.nvme) return windowsError(win::kErrorInvalidFunction);
  const auto query = wire::decodeProtocolQuery(in);
  if (!query) return query.error();
  if (query->protocolType != wire::kProtocolTypeNvme) return windowsError(win::kErrorNotSupported);
  // The data must start at or after the end of the protocol data, and a zero length is refused.
  if (query->dataOffset < wire::protocol_data::kSize || query->dataLength == 0)
    return windowsError(win::kErrorInvalidParameter);
  // Computed in 64 bits so a huge offset plus length cannot wrap. The tests' offset 40 and length
  // 512 need 48 + 512 bytes of output.
  const std::uint64_t end = std::uint64_t{wire::protocol_descriptor::kProtocolSpecificData} +
                            query->dataOffset + query->dataLength;
  if (end > out.size()) return windowsError(win::kErrorInsufficientBuffer);

  NvmeOutcome outcome;
  switch (query->dataType) {
    case wire::kNvmeDataTypeIdentify:
      outcome = nvmeIdentify(*drive.nvme, query->requestValue, query->dataLength);
      break;
    case wire::kNvmeDataTypeLogPage:
      outcome = nvmeLogPage(*drive.nvme, query->requestValue, query->dataLength);
      break;
    default:
      return windowsError(win::kErrorNotSupported);
  }
  // The driver turns a failed admin command into a device I/O error.
  if (outcome.error) return windowsError(win::kErrorIoDevice);

  std::uint32_t offset = query->dataOffset;
  std::uint32_t length = query->dataLength;
  // A reply fault bends only the offset and length written into the reply; the data passed on is
  // the same.
  if (fault != nullptr && fault->action == FaultAction::kReply) {
    switch (fault->reply) {
      case ReplyForm::kBadOffset:
        offset = kBadOffset;
        break;
      case ReplyForm::kZeroLength:
        length = 0;
        break;
      case ReplyForm::kPastBuffer:
        // The length is set to the whole output size, so offset plus length runs past the buffer's
        // end.
        length = static_cast<std::uint32_t>(out.size());
        break;
      default:
        break;
    }
  }
  return wire::encodeProtocolReply(*query, offset, length, outcome.data, out);
}

}  // namespace kel::lab
