#include "health/smart_info.h"

namespace kel::health {

void to_json(nlohmann::ordered_json& out, const SmartAttr& attr) {
  out = nlohmann::ordered_json{{"id", attr.id},           {"name", attr.name},
                               {"current", attr.current}, {"worst", attr.worst},
                               {"threshold", attr.threshold}, {"raw", attr.raw},
                               {"flag", attr.flag}};
}

void to_json(nlohmann::ordered_json& out, const SmartInfo& info) {
  out = nlohmann::ordered_json::object();
  out["available"] = info.available;
  out["kind"] = info.kind;
  out["status"] = info.status;
  out["reasons"] = info.reasons;
  out["attrs"] = info.attrs;
  // The NVMe health log record is absent until an NVMe drive's log is read.
  out["nvme"] = nullptr;
  out["error"] = info.error;
  out["invalid"] = info.invalid;
  if (!info.raw.empty()) out["raw"] = info.raw;
}

}  // namespace kel::health
