/*
 * Answers the two NVMe admin commands a lab drive supports, Identify and Get Log Page. Each
 * command and log ID selects a source page: Identify and the health log come from the controller's
 * stored data, and the other logs are built on each call. The page is then sized to the requested
 * length. A refused command returns an NVMe status and no data.
 */
#include "lab/nvme_controller.h"

#include "lab/nvme_builders.h"

namespace kel::lab {

namespace {

constexpr std::uint32_t kCnsController = 1;
constexpr std::uint32_t kLogErrorInformation = 0x01;
constexpr std::uint32_t kLogHealth = 0x02;
constexpr std::uint32_t kLogSelfTest = 0x06;
constexpr std::uint32_t kLogSanitizeStatus = 0x81;

// Every success path passes through here, so the page always ends up exactly `length` bytes long.
// A longer page is cut short, and a shorter one is extended.
NvmeOutcome transferred(Block page, std::size_t length) {
  page.resize(length);
  return {.data = std::move(page)};
}

}  // namespace

NvmeOutcome nvmeIdentify(const NvmeControllerData& controller, std::uint32_t cns,
                         std::size_t length) {
  // Any other CNS, such as 0 for a namespace, gets Invalid Field.
  if (cns != kCnsController) return {.error = kNvmeInvalidField};
  return transferred(controller.identify, length);
}

NvmeOutcome nvmeLogPage(const NvmeControllerData& controller, std::uint32_t logId,
                        std::size_t length) {
  switch (logId) {
    case kLogErrorInformation:
      return transferred(buildErrorInformationLog(length), length);
    case kLogHealth:
      return transferred(controller.healthLog, length);
    case kLogSelfTest:
      return transferred(buildDeviceSelfTestLog(), length);
    case kLogSanitizeStatus:
      return transferred(buildSanitizeStatusLog(), length);
    default:
      return {.error = kNvmeInvalidLogPage};
  }
}

}  // namespace kel::lab
