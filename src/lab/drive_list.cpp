/*
 * Builds the drive-list script's output from scenario drives. driveListRecord turns one DriveSpec
 * into an ordered JSON object, using volumeRecord for each partition and the PCI parent or
 * usbDevice for the bus fields. driveListOutput gathers one record per drive, in the order given,
 * and serializes them in the requested form. Because the JSON type keeps insertion order, the
 * order of the assignments below is the key order of the printed objects. Enums are written as
 * names unless numeric enums are asked for.
 */
#include "lab/drive_list.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "lab/storage_enums.h"
#include "lab/text.h"

namespace kel::lab {

namespace {

using Json = nlohmann::ordered_json;  // keeps the script's key order

// An absent counter becomes JSON null rather than a missing key, so every record has the same set
// of keys.
Json nullable(const std::optional<std::int64_t>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// With `numeric` the raw number is written; otherwise the table's name for it from enumName.
Json enumValue(std::span<const EnumName> table, std::uint32_t number, bool numeric) {
  return numeric ? Json(number) : Json(enumName(table, number));
}

// Keys come out in the initializer order below, which is the volume key order the output needs.
Json volumeRecord(const PartitionSpec& part) {
  // Stays null when the partition has no BitLocker spec.
  Json bitlocker = nullptr;
  if (part.bitlocker) {
    bitlocker = Json{{"protection", part.bitlocker->protection},
                     {"lock", part.bitlocker->lock},
                     {"conversion", part.bitlocker->conversion},
                     {"percent", part.bitlocker->percent}};
  }
  // A partition without a volume has no free space to report; a volume whose
  // free space the scenario leaves out is empty.
  const Json free = part.fs.empty()
                        ? Json(nullptr)
                        : Json(part.free.value_or(static_cast<std::int64_t>(part.size)));
  // Example for `free`: fs "NTFS", size 524288000 and no "free" gives 524288000; an empty fs gives
  // null whatever "free" says.
  return Json{
      {"bitlocker", bitlocker}, {"letter", part.letter},     {"type", part.type},
      {"fs", part.fs},          {"label", part.label},       {"size", part.size},
      {"free", free},           {"offset", part.offset},     {"partNumber", part.partNumber},
      {"isBoot", part.isBoot},  {"isSystem", part.isSystem}, {"isActive", part.isActive}};
}

// The USB device in front of the drive: the parent or the grandparent whose
// ID names a vendor and product (a composite device's interface sits between).
const NodeSpec* usbDevice(const DriveSpec& drive) {
  // Static, so it is compiled once; it matches only at the start of the instance ID, ignoring
  // case.
  static const std::regex kUsbId(R"(^USB\\VID_[0-9A-F]{4}&PID_[0-9A-F]{4})", std::regex::icase);
  // Only index 0 (parent) and index 1 (grandparent) are tried, so a hub further up the chain is
  // never picked.
  for (std::size_t i = 0; i < std::min<std::size_t>(drive.parents.size(), 2); ++i) {
    if (std::regex_search(drive.parents[i].instanceId, kUsbId)) return &drive.parents[i];
  }
  // No match leaves every usb* field an empty string.
  return nullptr;
}

}  // namespace

nlohmann::ordered_json driveListRecord(const DriveSpec& drive, std::string_view systemDrive,
                                       bool numericEnums) {
  // "d:" becomes "D", so it compares equal to a partition letter "d" or "D" once that is
  // upper-cased too.
  std::string systemLetter = upper(systemDrive);
  if (systemLetter.ends_with(':')) systemLetter.pop_back();
  Json volumes = Json::array();
  bool hostsWindows = false;
  for (const auto& part : drive.partitions) {
    volumes.push_back(volumeRecord(part));
    // The empty-letter guard keeps a letterless partition from matching when systemDrive is empty
    // or just ":".
    hostsWindows = hostsWindows || (!part.letter.empty() && upper(part.letter) == systemLetter);
  }

  // Only the immediate parent is checked for a PCI ID.
  const NodeSpec* parent = drive.parents.empty() ? nullptr : &drive.parents.front();
  const bool pciParent = parent != nullptr && upper(parent->instanceId).starts_with("PCI\\");
  // A PCI parent skips the USB search, so a record never carries both a usbId and a pciId.
  const NodeSpec* usb = pciParent ? nullptr : usbDevice(drive);
  const auto& counters = drive.reliability;

  Json record;
  // Reordering these assignments reorders the script's keys.
  record["number"] = drive.number;
  record["model"] = drive.model;
  // The raw model and serial are kept alongside the trimmed ones, e.g. serial " 0123" gives
  // winSerial "0123".
  record["winModel"] = trimmed(drive.model);
  record["serial"] = drive.serial;
  record["winSerial"] = trimmed(drive.serial);
  record["firmware"] = drive.firmware;
  record["uniqueId"] = drive.uniqueId;
  record["location"] = drive.location;
  record["size"] = drive.size;
  record["partitionStyle"] = enumValue(partitionStyles(), drive.partitionStyle, numericEnums);
  record["busType"] = enumValue(busTypes(), drive.busType, numericEnums);
  record["mediaType"] = enumValue(mediaTypes(), drive.mediaType, numericEnums);
  record["health"] = enumValue(healthStates(), drive.health, numericEnums);
  record["opStatus"] = drive.opStatus;
  record["hostsWindows"] = hostsWindows;
  record["isBoot"] = drive.isBoot;
  record["isSystem"] = drive.isSystem;
  record["isOffline"] = drive.isOffline;
  record["logicalSector"] = drive.logicalSector;
  record["physicalSector"] = drive.physicalSector;
  record["temp"] = nullable(counters.temp);
  record["tempMax"] = nullable(counters.tempMax);
  record["wear"] = nullable(counters.wear);
  record["powerOnHours"] = nullable(counters.powerOnHours);
  record["readErrUnc"] = nullable(counters.readErrUnc);
  record["readErrTotal"] = nullable(counters.readErrTotal);
  record["writeErrUnc"] = nullable(counters.writeErrUnc);
  record["startStop"] = nullable(counters.startStop);
  record["volumes"] = std::move(volumes);
  record["removable"] = drive.removable;
  // The USB fields are empty strings, not null, when there is no USB device.
  record["usbId"] = usb ? usb->instanceId : "";
  record["usbService"] = usb ? usb->service : "";
  record["usbProduct"] = usb ? trimmed(usb->busReportedDesc) : "";
  record["pciId"] = pciParent ? parent->instanceId : "";
  // The PCI fields are null, not empty, when the parent is not PCI.
  record["pciLinkSpeed"] = pciParent ? nullable(parent->linkSpeed) : Json(nullptr);
  record["pciLinkWidth"] = pciParent ? nullable(parent->linkWidth) : Json(nullptr);
  record["pciMaxSpeed"] = pciParent ? nullable(parent->maxSpeed) : Json(nullptr);
  record["pciMaxWidth"] = pciParent ? nullable(parent->maxWidth) : Json(nullptr);
  return record;
}

std::string driveListOutput(const std::vector<std::shared_ptr<const LabDrive>>& drives,
                            std::string_view systemDrive, OutputForm form) {
  // Records are built for every form, even the ones that print none of them.
  Json list = Json::array();
  for (const auto& drive : drives) {
    // Only the numeric-enums form switches enums to numbers; every other form uses names.
    list.push_back(driveListRecord(drive->described, systemDrive, form == OutputForm::kNumericEnums));
  }
  switch (form) {
    case OutputForm::kNothing:
      return "";
    case OutputForm::kNull:
      // The literal null line, whatever drives there are.
      return "null\r\n";
    case OutputForm::kSingle:
      // The first record as a bare object rather than an array, or "null" with no drives.
      return (list.empty() ? std::string("null") : list.front().dump()) + "\r\n";
    case OutputForm::kInvalid: {
      // Output cut off before its end, as when the script is stopped.
      const std::string whole = list.dump();
      // Dropping the last character removes the closing bracket: "[{…}]" becomes "[{…}", and "[]"
      // becomes "[". A dump is never shorter than two characters, so the subtraction cannot wrap.
      return whole.substr(0, whole.size() - 1) + "\r\n";
    }
    case OutputForm::kNormal:
    case OutputForm::kNumericEnums:
      break;
  }
  // Normal and numeric output: one compact line ended by CRLF.
  return list.dump() + "\r\n";
}

}  // namespace kel::lab
