#pragma once
// The health record every drive carries under "smart", and the verdict steps
// the ATA and NVMe judgements share.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kel::health {

struct SmartAttr {
  int id = 0;
  std::string name;
  int current = 0;
  int worst = 0;
  int threshold = 0;
  std::uint64_t raw = 0;
  std::string flag;  // "fail", "warn" or empty
};

// The NVMe SMART / Health Information log (log page 02h). The 128-bit counters
// are held as doubles: a value beyond 64 bits stays representable, and the
// precision lost lies far below the digits anyone reads.
struct NVMeHealth {
  int criticalWarning = 0;  // bit field, see nvme_health.h
  int tempC = 0;            // composite temperature
  int availSpare = 0;       // percent
  int spareThreshold = 0;   // percent
  int percentUsed = 0;      // may exceed 100, up to 255
  double dataReadBytes = 0;
  double dataWrittenBytes = 0;
  double hostReads = 0;   // read commands
  double hostWrites = 0;  // write commands
  double busyMinutes = 0;
  double powerCycles = 0;
  double powerOnHours = 0;
  double unsafeShutdowns = 0;
  double mediaErrors = 0;
  double errLogEntries = 0;
  std::uint32_t warnTempMin = 0;  // minutes above the warning temperature
  std::uint32_t critTempMin = 0;  // minutes above the critical temperature
};

struct SmartInfo {
  bool available = false;
  std::string kind;    // "ATA" or "NVMe"
  std::string status;  // "PASSED", "WARNING", "FAILED", "INVALID" or empty
  std::vector<std::string> reasons;
  std::vector<SmartAttr> attrs;    // ascending by id; empty for NVMe
  std::optional<NVMeHealth> nvme;  // written as null when absent
  std::string error;
  bool invalid = false;
  std::map<std::string, std::string> raw;  // left out of JSON when empty
};

// Verdict steps. A failure is never lowered to a warning, so the order in which
// rules report does not change the verdict, only the order of the reasons.
void addFailure(SmartInfo& info, std::string reason);
void addWarning(SmartInfo& info, std::string reason);

// The drive answered with values that cannot be real: the record is marked
// INVALID with `reasons` and not believed, and `error` tells the user what
// usually causes that and what to try.
void markImpossible(SmartInfo& info, std::vector<std::string> reasons);

void to_json(nlohmann::ordered_json& out, const SmartAttr& attr);
void to_json(nlohmann::ordered_json& out, const NVMeHealth& health);
void to_json(nlohmann::ordered_json& out, const SmartInfo& info);

}  // namespace kel::health
