#pragma once
// Programs the engine starts, answered by stand-ins: a table from program
// name to handler. Adding a command is one entry and one handler. Nothing is
// executed except the real browser opener when the options allow it.

#include <string>
#include <string_view>

#include "lab/drive_bay.h"
#include "lab/faults.h"
#include "lab/journal.h"
#include "lab/scenario.h"
#include "platform/platform.h"

namespace kel::lab {

// What a stand-in has to look at.
struct ToolContext {
  const MachineSpec& machine;  // the machine's settings (its drives are in `bay`)
  DriveBay& bay;
  Journal& journal;
  bool allowDesktopPrograms = false;
};

// What a stand-in printed and returned.
struct ToolOutput {
  int exitCode = 0;
  std::string out;
  std::string err;
};

class LabProcesses final : public platform::Processes {
 public:
  LabProcesses(ToolContext context, FaultPlan& faults, platform::Clock& clock);

  Result<platform::Finished> run(const platform::Launch& launch) override;

 private:
  ToolContext m_context;
  FaultPlan& m_faults;
  platform::Clock& m_clock;
};

// "C:\Windows\System32\WindowsPowerShell\v1.0\powershell.exe" -> "powershell".
std::string programName(std::string_view program);

}  // namespace kel::lab
