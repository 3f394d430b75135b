/*
 * Holds the verdict steps that the judgements share, plus the JSON form of the health record.
 * addFailure and addWarning append a reason and raise the status without ever lowering it.
 * markImpossible replaces the whole verdict with INVALID and a user-facing error. The to_json
 * overloads write keys in a fixed order that ordered_json keeps.
 */
#include "health/smart_info.h"

#include <utility>

namespace kel::health {

void addFailure(SmartInfo& info, std::string reason) {
  // FAILED is set whatever the status was before.
  info.status = "FAILED";
  info.reasons.push_back(std::move(reason));
}

void addWarning(SmartInfo& info, std::string reason) {
  // Only a PASSED status becomes WARNING; FAILED, INVALID and an empty status stay as they are.
  if (info.status == "PASSED") info.status = "WARNING";
  info.reasons.push_back(std::move(reason));
}

void markImpossible(SmartInfo& info, std::vector<std::string> reasons) {
  std::string joined;
  for (const auto& reason : reasons) {
    // Reasons are joined with "; ": for example, "a" and "b" become "a; b".
    if (!joined.empty()) joined += "; ";
    joined += reason;
  }
  info.available = false;
  info.invalid = true;
  info.status = "INVALID";
  // The reasons are moved only after the joined text has been built from them.
  info.reasons = std::move(reasons);
  info.error = "The drive returned health data that can't be real (" + joined +
               "). This usually means a USB dock or the Windows driver didn't pass the real data "
               "– connect the drive directly (M.2 slot / SATA port) and test again. If it "
               "still happens, the drive's controller may be faulty or counterfeit.";
}

void to_json(nlohmann::ordered_json& out, const SmartAttr& attr) {
  out = nlohmann::ordered_json{{"id", attr.id},           {"name", attr.name},
                               {"current", attr.current}, {"worst", attr.worst},
                               {"threshold", attr.threshold}, {"raw", attr.raw},
                               {"flag", attr.flag}};
}

void to_json(nlohmann::ordered_json& out, const NVMeHealth& health) {
  // The keys follow the field order of NVMeHealth, and the JSON test checks that sequence.
  out = nlohmann::ordered_json::object();
  out["criticalWarning"] = health.criticalWarning;
  out["tempC"] = health.tempC;
  out["availSpare"] = health.availSpare;
  out["spareThreshold"] = health.spareThreshold;
  out["percentUsed"] = health.percentUsed;
  out["dataReadBytes"] = health.dataReadBytes;
  out["dataWrittenBytes"] = health.dataWrittenBytes;
  out["hostReads"] = health.hostReads;
  out["hostWrites"] = health.hostWrites;
  out["busyMinutes"] = health.busyMinutes;
  out["powerCycles"] = health.powerCycles;
  out["powerOnHours"] = health.powerOnHours;
  out["unsafeShutdowns"] = health.unsafeShutdowns;
  out["mediaErrors"] = health.mediaErrors;
  out["errLogEntries"] = health.errLogEntries;
  out["warnTempMin"] = health.warnTempMin;
  out["critTempMin"] = health.critTempMin;
}

void to_json(nlohmann::ordered_json& out, const SmartInfo& info) {
  out = nlohmann::ordered_json::object();
  out["available"] = info.available;
  out["kind"] = info.kind;
  out["status"] = info.status;
  out["reasons"] = info.reasons;
  out["attrs"] = info.attrs;
  // An absent log is written as null, so the nvme key is always present.
  out["nvme"] = info.nvme ? nlohmann::ordered_json(*info.nvme) : nlohmann::ordered_json(nullptr);
  out["error"] = info.error;
  out["invalid"] = info.invalid;
  // raw is the one key that is left out when it is empty.
  if (!info.raw.empty()) out["raw"] = info.raw;
}

}  // namespace kel::health
