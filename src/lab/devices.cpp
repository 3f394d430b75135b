/*
 * Resolves Windows device paths to lab handles by taking the first kPathKinds entry whose prefix
 * fits, ignoring case, and passing the rest of the path to that entry's member. Physical drives
 * are found by strictly decimal number and lettered volumes by a partition's letter on any plugged
 * drive. A drive open first consults the fault plan, which can hang it or fail it with a Windows
 * error. Every open, successful or not, is journaled with its mode, and failures end in "-> code".
 * Handles that are opened carry their own activity token.
 */
#include "lab/devices.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "lab/disk_handle.h"
#include "lab/stable_ids.h"
#include "lab/text.h"
#include "lab/volume_handle.h"
#include "lab/windows_error.h"
#include "platform/win_errors.h"

namespace kel::lab {

namespace {

// The open mode as it appears in every journal line, access and flags in hex.
std::string describeMode(const platform::OpenMode& mode) {
  return "access=" + hexShort(mode.access) + " share=" + std::to_string(mode.share) +
         " disposition=" + std::to_string(mode.disposition) + " flags=" + hexShort(mode.flags);
}

}  // namespace

const LabDevices::PathKind LabDevices::kPathKinds[] = {
    {"\\\\.\\PhysicalDrive", &LabDevices::openPhysicalDrive},
    // After the drives: the table takes the first prefix that fits.
    {"\\\\.\\", &LabDevices::openVolume},
};

LabDevices::LabDevices(DriveBay& bay, Journal& journal, FaultPlan& faults, Activity& activity)
    : m_bay(bay), m_journal(journal), m_faults(faults), m_activity(activity) {}

Result<std::unique_ptr<platform::Handle>> LabDevices::open(std::string_view path,
                                                           const platform::OpenMode& mode) {
  // Held for the whole open, including any hang a fault imposes.
  const Activity::Token opening(m_activity);
  for (const auto& kind : kPathKinds) {
    if (startsWithNoCase(path, kind.prefix))
      return (this->*kind.open)(path.substr(kind.prefix.size()), mode);
  }
  // A path no entry fits fails with ERROR_FILE_NOT_FOUND, journaled as "-> 2".
  m_journal.add("open " + std::string(path) + " " + describeMode(mode) + " -> 2");
  return windowsError(win::kErrorFileNotFound);
}

Result<std::unique_ptr<platform::Handle>> LabDevices::openPhysicalDrive(
    std::string_view digits, const platform::OpenMode& mode) {
  int number = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Only plain decimal numbers are accepted: "0" and "3" pass, while "03", "+3", "-3", "3x" and ""
  // are refused, so one drive has only one path.
  const bool decimal = error == std::errc() && end == digits.data() + digits.size() &&
                       !digits.empty() &&
                       std::isdigit(static_cast<unsigned char>(digits.front())) &&
                       (digits.size() == 1 || digits.front() != '0');
  const std::string line = "disk" + std::string(digits) + " open " + describeMode(mode);
  auto drive = decimal ? m_bay.find(number) : nullptr;
  if (drive == nullptr) {
    m_journal.add(line + " -> 2");
    return windowsError(win::kErrorFileNotFound);
  }
  // The fault is chosen by operation, disk number and requested access.
  if (auto fault = m_faults.check({.op = FaultOp::kOpen, .disk = number, .access = mode.access})) {
    if (fault->action == FaultAction::kHang) {
      // The predicate turns true once the drive is unplugged, so an unplug can end the hang.
      m_faults.hang(*fault, std::nullopt, [&drive] { return !drive->connected.load(); });
    }
    // A drive unplugged during the hang reports not found, before the fault's own error is
    // considered.
    if (!drive->connected) {
      m_journal.add(line + " -> 2");
      return windowsError(win::kErrorFileNotFound);
    }
    // A fault without an error lets the open go ahead after any hang.
    if (fault->error) {
      m_journal.add(line + " -> " + std::to_string(*fault->error));
      return windowsError(*fault->error);
    }
  }
  m_journal.add(line);
  return std::unique_ptr<platform::Handle>(
      std::make_unique<DiskHandle>(drive, mode, m_journal, m_faults, Activity::Token(m_activity)));
}

Result<std::unique_ptr<platform::Handle>> LabDevices::openVolume(std::string_view rest,
                                                                 const platform::OpenMode& mode) {
  // Only the exact form "X:" is a volume; "C:\" or any other name after "\\.\" is not found.
  const bool letterPath =
      rest.size() == 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':';
  if (!letterPath) {
    m_journal.add("open \\\\.\\" + std::string(rest) + " " + describeMode(mode) + " -> 2");
    return windowsError(win::kErrorFileNotFound);
  }
  // The first partition in bay order with that letter wins, matched without regard to case.
  const std::string letter = upper(rest.substr(0, 1));
  const std::string line = "volume " + letter + ": open " + describeMode(mode);
  for (const auto& drive : m_bay.drives()) {
    for (const auto& part : drive->described.partitions) {
      if (!equalsNoCase(part.letter, letter)) continue;
      m_journal.add(line);
      return std::unique_ptr<platform::Handle>(std::make_unique<VolumeHandle>(
          drive, part.partNumber, letter, m_journal, Activity::Token(m_activity)));
    }
  }
  m_journal.add(line + " -> 2");
  return windowsError(win::kErrorFileNotFound);
}

Result<std::vector<std::string>> LabDevices::volumeNames() {
  std::vector<std::string> names;
  for (const auto& drive : m_bay.drives()) {
    // Volumes are keyed by the drive's serial, or by "disk" and its number when the serial is
    // empty.
    const std::string key = drive->described.serial.empty() ? "disk" + std::to_string(drive->described.number)
                                                       : drive->described.serial;
    for (const auto& part : drive->described.partitions) {
      // Partitions without a file system have no volume name.
      if (!part.fs.empty()) names.push_back(volumeName(key, part.partNumber));
    }
  }
  m_journal.add("volumes -> " + std::to_string(names.size()));
  return names;
}

}  // namespace kel::lab
