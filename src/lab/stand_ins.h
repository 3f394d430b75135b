#pragma once
// The stand-in programs, one handler each.

#include <string>

#include "lab/faults.h"
#include "lab/processes.h"

namespace kel::lab {

struct StandIn {
  std::string_view program;  // as programName() gives it
  // What this start asks for, for fault rules ("drive-list"); empty when the
  // stand-in does not tell kinds apart.
  std::string (*recognise)(const platform::Launch& launch);
  Result<ToolOutput> (*run)(ToolContext& context, const platform::Launch& launch, OutputForm form);
};

// Null for a program the lab does not have (the start fails).
const StandIn* findStandIn(std::string_view program);

// The PowerShell scripts the powershell stand-in knows; empty for others.
std::string recognisePowerShell(const platform::Launch& launch);
Result<ToolOutput> runPowerShell(ToolContext& context, const platform::Launch& launch,
                                 OutputForm form);

}  // namespace kel::lab
