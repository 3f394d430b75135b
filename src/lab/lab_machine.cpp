// The lab machine: the scenario's settings, its drives and every service of
// the seam over them.

#include <fstream>
#include <sstream>

#include "lab/activity.h"
#include "lab/desktop.h"
#include "lab/device_tree.h"
#include "lab/devices.h"
#include "lab/drive_bay.h"
#include "lab/faults.h"
#include "lab/host.h"
#include "lab/journal.h"
#include "lab/machine.h"
#include "lab/processes.h"
#include "lab/scenario.h"
#include "lab/spooler.h"
#include "platform/clocks.h"

namespace kel::lab {

namespace {

// Returns null when the caller brings a clock, since the machine then owns none; an absent scale
// or 1.0 gives real time, any other scale a ScaledClock of it.
std::unique_ptr<platform::Clock> scenarioClock(const MachineSpec& described,
                                               const MachineOptions& options) {
  if (options.clock != nullptr) return nullptr;
  if (described.clockScale && *described.clockScale != 1.0)
    return std::make_unique<platform::ScaledClock>(*described.clockScale);
  return std::make_unique<platform::RealClock>();
}

// How long a machine going away waits for abandoned workers to close their
// drive handles once their hangs have ended.
constexpr std::chrono::seconds kShutdownGrace{10};

// The spooler gets only the printers' names.
std::vector<std::string> printerNames(const MachineSpec& described) {
  std::vector<std::string> names;
  for (const auto& printer : described.printers) names.push_back(printer.name);
  return names;
}

class LabMachine final : public Machine {
 public:
  // Members are built in declaration order, not in this list's order: m_spec is moved in before
  // scenarioClock and later members read it, m_journal exists before m_faults, and m_activity
  // before m_bay and m_devices. m_ownClock is non-null exactly when options.clock is null, so
  // m_clock always binds to a live clock.
  LabMachine(MachineSpec described, const MachineOptions& options)
      : m_spec(std::move(described)),
        m_ownClock(scenarioClock(m_spec, options)),
        m_clock(options.clock != nullptr ? *options.clock : *m_ownClock),
        m_faults(m_clock, m_journal),
        m_bay(options.imageFolder, m_clock, [this](int number) { unplugged(number); }),
        m_devices(m_bay, m_journal, m_faults, m_activity),
        m_tree(m_bay, m_journal),
        m_processes(ToolContext{m_spec, m_bay, m_journal, options.allowDesktopPrograms}, m_faults,
                    m_clock),
        m_desktop(m_journal, m_spec.answers, m_spec.elevationAccepted),
        m_spooler(m_journal, printerNames(m_spec)),
        m_host(m_spec.hostName, m_spec.environment) {}

  // Ends every hang and waits for the work still in progress, so no worker
  // reaches the machine after it is gone.
  ~LabMachine() override {
    // Release comes first; hung workers never become idle, so waitIdle would otherwise spend the
    // whole grace period before the members are destroyed.
    m_faults.releaseAll();
    m_activity.waitIdle(kShutdownGrace);
  }

  Result<void> start() {
    // Rules are added before any drive is plugged, so they apply from the first call; the first
    // failing rule or drive ends start with its error.
    for (const auto& rule : m_spec.faults) {
      if (auto added = m_faults.add(rule); !added) return added;
    }
    for (const auto& drive : m_spec.drives) {
      if (auto plugged = m_bay.plug(drive); !plugged) return plugged;
    }
    return {};
  }

  platform::Platform platform() override {
    return {m_devices, m_tree, m_processes, m_desktop, m_spooler, m_host, m_clock};
  }

  Result<void> plug(const nlohmann::json& json) override {
    // Parsed with the scenario's host name and fixture folder, as drives in the scenario are; the
    // journal line is written only after the plug succeeds.
    auto drive = parseDrive(json, m_spec.hostName, m_spec.fixtureFolder);
    if (!drive) return drive.error();
    const int number = drive->number;
    if (auto plugged = m_bay.plug(std::move(*drive)); !plugged) return plugged;
    m_journal.add("lab plug disk" + std::to_string(number));
    return {};
  }

  Result<void> unplug(int number) override { return m_bay.unplug(number); }

  Result<void> addFault(const nlohmann::json& rule) override {
    if (auto added = m_faults.add(rule); !added) return added;
    // Only accepted rules are journaled, as compact JSON.
    m_journal.add("lab fault " + rule.dump());
    return {};
  }

  void releaseAll() override { m_faults.releaseAll(); }

  std::vector<std::string> journal() const override { return m_journal.lines(); }

  std::vector<std::string> printed(std::string_view printer) const override {
    std::vector<std::string> documents;
    for (auto& document : m_spooler.printed(printer))
      documents.push_back(std::move(document.bytes));
    return documents;
  }

 private:
  // Whoever unplugged the drive, the user or its medium.
  void unplugged(int number) {
    // Calls hanging on the drive end now, as Windows cancels them on removal.
    m_faults.wake();
    m_journal.add("lab unplug disk" + std::to_string(number));
  }

  MachineSpec m_spec;
  std::unique_ptr<platform::Clock> m_ownClock;
  platform::Clock& m_clock;
  Journal m_journal;
  FaultPlan m_faults;
  Activity m_activity;
  DriveBay m_bay;
  LabDevices m_devices;
  LabDeviceTree m_tree;
  LabProcesses m_processes;
  LabDesktop m_desktop;
  LabSpooler m_spooler;
  LabHost m_host;
};

}  // namespace

Result<std::unique_ptr<Machine>> makeMachine(const nlohmann::json& scenario,
                                             const MachineOptions& options) {
  auto described = parseScenario(scenario);
  if (!described) return described.error();
  // A scenario without drives needs no image folder.
  if (!described->drives.empty() && options.imageFolder.empty()) {
    return Error{0, "the lab needs a folder for the drives' images"};
  }
  auto machine = std::make_unique<LabMachine>(std::move(*described), options);
  // On a failed start the machine is destroyed here, which releases any hang before the error is
  // returned.
  if (auto started = machine->start(); !started) return started.error();
  return std::unique_ptr<Machine>(std::move(machine));
}

Result<std::unique_ptr<Machine>> loadMachine(const std::filesystem::path& scenarioFile,
                                             const MachineOptions& options) {
  std::ifstream file(scenarioFile);
  if (!file) return Error{0, "could not read the scenario " + scenarioFile.string()};
  std::stringstream text;
  text << file.rdbuf();
  // Parsing without exceptions returns a discarded value on bad text, checked on the next line.
  auto scenario = nlohmann::json::parse(text.str(), nullptr, false);
  if (scenario.is_discarded())
    return Error{0, "the scenario " + scenarioFile.string() + " is not valid JSON"};
  // Recorded answers are named relative to the scenario file's folder, or to
  // its "fixtureFolder" taken from there.
  if (scenario.is_object()) {
    // An absent folder becomes the scenario file's folder; a text one is joined to it, so "rec"
    // next to /s/a.json becomes /s/rec, while an absolute one replaces it. Other forms are left as
    // they are.
    const auto* folder = scenario.contains("fixtureFolder") ? &scenario["fixtureFolder"] : nullptr;
    if (folder == nullptr || folder->is_string()) {
      scenario["fixtureFolder"] =
          (scenarioFile.parent_path() / (folder ? folder->get<std::string>() : "")).string();
    }
  }
  auto machine = makeMachine(scenario, options);
  if (!machine) return Error{0, scenarioFile.string() + ": " + machine.error().message};
  return machine;
}

}  // namespace kel::lab
