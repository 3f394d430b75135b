#pragma once
// The health record every drive carries under "smart".

#include <cstdint>
#include <map>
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

struct SmartInfo {
  bool available = false;
  std::string kind;    // "ATA" or "NVMe"
  std::string status;  // "PASSED", "WARNING", "FAILED", "INVALID" or empty
  std::vector<std::string> reasons;
  std::vector<SmartAttr> attrs;
  std::string error;
  bool invalid = false;
  std::map<std::string, std::string> raw;  // left out of JSON when empty
};

void to_json(nlohmann::ordered_json& out, const SmartAttr& attr);
void to_json(nlohmann::ordered_json& out, const SmartInfo& info);

}  // namespace kel::health
