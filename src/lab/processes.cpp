#include "lab/processes.h"

#include "lab/stand_ins.h"
#include "lab/text.h"
#include "lab/windows_error.h"
#include "platform/win_errors.h"

namespace kel::lab {

// For example, "D:\Tools\SFDISK.EXE" becomes "sfdisk". Lowercasing happens before the suffix
// check, so ".EXE" is stripped too, and both kinds of slash end a directory.
std::string programName(std::string_view program) {
  const auto slash = program.find_last_of("\\/");
  std::string name = lower(slash == std::string_view::npos ? program : program.substr(slash + 1));
  if (name.ends_with(".exe")) name.resize(name.size() - 4);
  return name;
}

LabProcesses::LabProcesses(ToolContext context, FaultPlan& faults, platform::Clock& clock)
    : m_context(context), m_faults(faults), m_clock(clock) {}

Result<platform::Finished> LabProcesses::run(const platform::Launch& launch) {
  const std::string program = programName(launch.program);
  const StandIn* standIn = findStandIn(program);
  const std::string kind = standIn ? standIn->recognise(launch) : std::string();
  // Taken before any hang, so a launch's time limit counts from the start of the run.
  const auto started = m_clock.now();

  OutputForm form = OutputForm::kNormal;
  if (auto fault = m_faults.check({.op = FaultOp::kRun, .tool = program, .script = kind})) {
    switch (fault->action) {
      case FaultAction::kFail:
        m_context.journal.add("tool " + program + " -> start failed " +
                              std::to_string(*fault->error));
        return windowsError(*fault->error);
      case FaultAction::kHang: {
        std::optional<platform::Clock::TimePoint> limit;
        // Without a launch limit, the hang ends only on the fault's own terms. With one, reaching
        // the limit reports the tool as killed with exit code 1.
        if (launch.limit) limit = started + *launch.limit;
        if (m_faults.hang(*fault, limit) == HangEnd::kLimit) {
          m_context.journal.add("tool " + program + " killed after its time limit");
          return platform::Finished{.exitCode = 1, .killed = true};
        }
        // A hang that ended by itself either fails with the fault's error or, without one, falls
        // through to a normal run.
        if (fault->error) return windowsError(*fault->error);
        break;
      }
      case FaultAction::kExit:
        m_context.journal.add("tool " + program + " " + kind + " -> " +
                              std::to_string(fault->exitCode));
        return platform::Finished{.exitCode = fault->exitCode,
                                  .output = launch.wait ? fault->output : std::string()};
      case FaultAction::kOutput:
        form = fault->form;
        break;
      case FaultAction::kDriverError:
      case FaultAction::kReply:
        break;  // for drives; their rules never match a tool's run
    }
  }

  if (standIn == nullptr) {
    m_context.journal.add("tool " + program + " -> start failed 2");
    return windowsError(win::kErrorFileNotFound);
  }
  auto output = standIn->run(m_context, launch, form);
  if (!output) return output.error();
  platform::Finished finished{.exitCode = output->exitCode};
  if (launch.wait)
    finished.output = output->out + (launch.mergeErrors ? output->err : std::string());
  return finished;
}

}  // namespace kel::lab
