/*
 * Turns the drive-list script's output into normalised drive records, then inspects each one.
 * listDisks runs the script through PowerShell, hands its standard output to parseDriveList, and
 * only then starts one inspectDisk worker per record. The workers write into the records in place,
 * which is why every one is joined before the list is returned.
 */
#include "drives/list_disks.h"

#include <thread>

#include "drives/drive_list_script.h"
#include "drives/inspect.h"
#include "drives/normalize.h"

namespace kel::drives {

Result<std::vector<Disk>> parseDriveList(std::string_view output) {
  const std::string text = trim(output);
  std::vector<Disk> disks;
  // Whitespace around "null" is removed by trim first, so "null\r\n" also gives an empty list
  // rather than an error.
  if (text.empty() || text == "null") return disks;

  // Only a leading brace counts as one drive. That choice also decides the error wording: a single
  // object's message is returned bare, and anything else gets the "could not read drive list: "
  // prefix.
  const bool single = text.front() == '{';
  // With exceptions turned off, bad JSON comes back as a discarded value instead of throwing. The
  // line above tests is_discarded for exactly that.
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || (!single && !parsed.is_array())) {
    const std::string reason = parsed.is_discarded() ? "the output is not valid JSON"
                                                     : "the output is not a list of drives";
    return Error{0, single ? reason : "could not read drive list: " + reason};
  }
  // Wrapping the lone object in an array lets one loop serve both shapes.
  if (single) parsed = nlohmann::json::array({std::move(parsed)});

  for (const auto& entry : parsed) {
    auto disk = diskFromScript(entry);
    // The first record that fails to decode ends the whole parse. No partial list is returned.
    if (!disk) {
      return Error{0, single ? disk.error().message
                             : "could not read drive list: " + disk.error().message};
    }
    normalize(*disk);
    disks.push_back(std::move(*disk));
  }
  return disks;
}

Result<std::vector<Disk>> listDisks(platform::Platform& platform) {
  platform::Launch launch{.program = "powershell.exe",
                          .args = {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                                   "-Command", std::string(driveListScript())}};
  auto finished = platform.processes.run(launch);
  if (!finished) return Error{0, "PowerShell query failed: " + finished.error().message};
  if (finished->exitCode != 0) {
    return Error{0, "PowerShell query failed: exit status " + std::to_string(finished->exitCode)};
  }

  auto disks = parseDriveList(finished->output);
  if (!disks) return disks;

  // Each worker holds a reference to its own element of disks. The vector is not resized after
  // this point, and every worker is joined before return, so those references stay valid.
  std::vector<std::thread> workers;
  workers.reserve(disks->size());
  for (auto& disk : *disks) {
    workers.emplace_back([&platform, &disk] { inspectDisk(platform, disk); });
  }
  for (auto& worker : workers) worker.join();
  return disks;
}

}  // namespace kel::drives
