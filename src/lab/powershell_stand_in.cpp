// The powershell stand-in: it recognises the program's scripts by their text
// and answers as the script would on this machine. It never runs a script.

#include <array>
#include <string_view>

#include "lab/drive_list.h"
#include "lab/stand_ins.h"

namespace kel::lab {

namespace {

// The arguments every script is started with.
const std::vector<std::string_view> kArguments{"-NoProfile", "-NonInteractive", "-ExecutionPolicy",
                                               "Bypass", "-Command"};

// Requires exactly the five fixed arguments in order, followed by one final argument holding the
// script text. An extra or reordered flag fails the check.
bool argumentsFit(const platform::Launch& launch) {
  if (launch.args.size() != kArguments.size() + 1) return false;
  for (std::size_t i = 0; i < kArguments.size(); ++i) {
    if (launch.args[i] != kArguments[i]) return false;
  }
  return true;
}

// SystemDrive falls back to "C:" when the machine sets none. The journal names the form only when
// it is not the normal one.
Result<ToolOutput> driveList(ToolContext& context, OutputForm form) {
  const std::string systemDrive = environmentValue(context.machine, "SystemDrive").value_or("C:");
  context.journal.add(
      "tool powershell drive-list" +
      (form == OutputForm::kNormal ? std::string() : " form=" + std::string(formName(form))));
  return ToolOutput{.out = driveListOutput(context.bay.drives(), systemDrive, form)};
}

// A recognisable script: its name for the journal and fault rules, its text markers, and the
// handler that produces its answer.
struct Script {
  std::string_view name;
  // Every marker must appear in the script text.
  std::array<std::string_view, 5> markers;
  Result<ToolOutput> (*answer)(ToolContext& context, OutputForm form);
};

constexpr std::array<Script, 1> kScripts{{
    {"drive-list",
     {"Get-Disk", "Get-PhysicalDisk", "Get-StorageReliabilityCounter", "Win32_DiskDrive",
      "ConvertTo-Json"},
     driveList},
}};

// The first script whose markers all occur in the text wins, by case-sensitive substring search.
// If markers overlap, the order of kScripts decides.
const Script* findScript(const platform::Launch& launch) {
  if (!argumentsFit(launch)) return nullptr;
  const std::string& text = launch.args.back();
  for (const auto& script : kScripts) {
    bool all = true;
    for (const auto marker : script.markers) all = all && text.find(marker) != std::string::npos;
    if (all) return &script;
  }
  return nullptr;
}

}  // namespace

// An empty string means the script was not recognised. LabProcesses passes the result to the fault
// plan as the script kind.
std::string recognisePowerShell(const platform::Launch& launch) {
  const Script* script = findScript(launch);
  return script ? std::string(script->name) : std::string();
}

Result<ToolOutput> runPowerShell(ToolContext& context, const platform::Launch& launch,
                                 OutputForm form) {
  // Arguments are checked separately from script recognition so the two refusals get different
  // journal lines and messages. Both exit with code 1.
  if (!argumentsFit(launch)) {
    context.journal.add("tool powershell bad-arguments -> 1");
    return ToolOutput{.exitCode = 1,
                      .err =
                          "lab: powershell.exe must be started with -NoProfile -NonInteractive "
                          "-ExecutionPolicy Bypass -Command <script>\r\n"};
  }
  const Script* script = findScript(launch);
  if (script == nullptr) {
    context.journal.add("tool powershell unknown-script -> 1");
    return ToolOutput{.exitCode = 1, .err = "lab: no stand-in answers this PowerShell script\r\n"};
  }
  return script->answer(context, form);
}

}  // namespace kel::lab
