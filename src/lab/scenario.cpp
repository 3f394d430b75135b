/*
 * Builds a MachineSpec from a scenario's JSON. parseScenario reads the machine-wide settings and
 * hands each entry of "drives" to parseDrive. parseDrive reads partitions, parent nodes,
 * descriptor texts, medium and device data, and fills each text the scenario leaves out with a
 * default shaped like what Windows reports. Each object is read through a JsonReader whose
 * finish() result decides whether it is accepted, and the first error returned stops parsing.
 * Inside parseDrive the order of steps matters, because later defaults read fields settled
 * earlier.
 */
#include "lab/scenario.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "lab/json_reader.h"
#include "lab/stable_ids.h"
#include "lab/storage_enums.h"
#include "lab/text.h"

namespace kel::lab {

namespace {

// Instance IDs carry names in upper case with spaces as underscores.
std::string idPart(std::string_view text) {
  std::string part = upper(text);
  // Example: "Flash Disk" becomes "FLASH_DISK".
  std::ranges::replace(part, ' ', '_');
  return part;
}

std::string hexDigits(std::uint64_t value, int digits) {
  char text[24];
  // "%0*llX" pads with zeros to at least `digits` upper-case digits, and substr then keeps the
  // first `digits` characters. So hexDigits(0x1234, 8) gives "00001234", while
  // hexDigits(0x123456789A, 8) keeps the high digits "12345678". The 24-byte buffer holds all 16
  // digits of a 64-bit value.
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
  return std::string(text).substr(0, static_cast<std::size_t>(digits));
}

// What Windows' drivers put into the storage device descriptor: stornvme
// reports "NVMe" as the vendor, storahci no vendor at all (ATA has none), and a
// USB or card-reader device the 8-, 16- and 4-character fields of its SCSI
// INQUIRY answer.
DescriptorSpec defaultDescriptor(const DriveSpec& drive) {
  // The ATA branches keep these texts unchanged.
  DescriptorSpec texts{.product = drive.model, .revision = drive.firmware, .serial = drive.serial};
  switch (drive.busType) {
    case kBusNvme:
      texts.vendor = "NVMe";
      break;
    case kBusSata:
    case kBusAta:
      break;
    default: {
      // Splits the model at its first space. "Generic Flash Disk" gives vendor "Generic" and
      // product "Flash Disk". With no space, find returns npos, so min takes the first 8
      // characters as vendor and the product is empty.
      const auto space = drive.model.find(' ');
      texts.vendor = drive.model.substr(0, std::min<std::size_t>(space, 8));
      texts.product = space == std::string::npos ? "" : drive.model.substr(space + 1, 16);
      texts.revision = drive.firmware.substr(0, 4);
    }
  }
  return texts;
}

// Win32_DiskDrive's PNPDeviceID: USB mass storage without UAS enumerates under
// USBSTOR, everything else under SCSI.
std::string defaultDiskInstanceId(const DriveSpec& drive) {
  // Matches the service in any letter case on any parent node.
  const bool bulkOnly = std::ranges::any_of(
      drive.parents, [](const NodeSpec& node) { return upper(node.service) == "USBSTOR"; });
  // Reads drive.descriptor, so it must run after scenario overrides of the descriptor, which
  // parseDrive applies first.
  const std::string vendor = idPart(drive.descriptor.vendor.value_or(""));
  const std::string product = idPart(drive.descriptor.product.value_or(""));
  if (bulkOnly) {
    // The serial is appended as given, not passed through idPart. Example:
    // "USBSTOR\DISK&VEN_GENERIC&PROD_FLASH_DISK&REV_1.00\123&0".
    return "USBSTOR\\DISK&VEN_" + vendor + "&PROD_" + product + "&REV_" +
           idPart(drive.descriptor.revision.value_or("")) + "\\" + drive.serial + "&0";
  }
  // The drive number is mixed into the hash, so two drives given the same serial still get
  // different IDs.
  const std::uint64_t hash = stableHash(drive.serial + "#" + std::to_string(drive.number));
  return "SCSI\\DISK&VEN_" + vendor + "&PROD_" + product + "\\" +
         std::to_string(drive.busType == kBusUsb ? 7 : 4) + "&" + hexDigits(hash, 8) + "&0&000000";
}

Result<NodeSpec> parseNode(const nlohmann::json& json, const std::string& where) {
  JsonReader reader(json, where);
  NodeSpec node;
  node.instanceId = reader.text("instanceId");
  // An instance ID is required for every node, whether it is a parent or the drive's own node.
  if (node.instanceId.empty()) reader.fail("\"instanceId\" is missing");
  node.description = reader.text("description");
  node.friendlyName = reader.optionalText("friendlyName");
  node.service = reader.text("service");
  node.busReportedDesc = reader.text("busReportedDesc");
  if (auto address = reader.optionalInteger("address"))
    node.address = static_cast<std::uint32_t>(*address);
  // Defaults to true only for an instance ID starting with USB\ROOT_HUB in any case. An explicit
  // "hub" overrides this.
  node.hub = reader.flag("hub", upper(node.instanceId).starts_with("USB\\ROOT_HUB"));
  node.linkSpeed = reader.optionalInteger("linkSpeed");
  node.linkWidth = reader.optionalInteger("linkWidth");
  node.maxSpeed = reader.optionalInteger("maxSpeed");
  node.maxWidth = reader.optionalInteger("maxWidth");
  if (auto done = reader.finish(); !done) return done.error();
  return node;
}

// `index` is the zero-based position in the list. partNumber defaults to index + 1.
Result<PartitionSpec> parsePartition(const nlohmann::json& json, const std::string& where,
                                     int index) {
  JsonReader reader(json, where);
  PartitionSpec part;
  part.type = reader.text("type", "Basic");
  // -1 fills the field only when the key is missing, and the check below reports that case.
  part.offset = static_cast<std::uint64_t>(reader.integer("offset", -1));
  part.size = static_cast<std::uint64_t>(reader.integer("size", -1));
  if (!reader.has("offset") || !reader.has("size"))
    reader.fail("\"offset\" and \"size\" are needed");
  part.partNumber = static_cast<int>(reader.integer("partNumber", index + 1));
  // Example: "c" becomes "C". "C:" is two characters and is refused below, while an empty letter
  // means no letter.
  part.letter = upper(reader.text("letter"));
  part.fs = reader.text("fs");
  part.label = reader.text("label");
  part.free = reader.optionalInteger("free");
  part.isBoot = reader.flag("isBoot", false);
  part.isSystem = reader.flag("isSystem", false);
  part.isActive = reader.flag("isActive", false);
  if (const auto* locker = reader.object("bitlocker")) {
    JsonReader numbers(*locker, where + " bitlocker");
    // Any of the four numbers left out defaults to 0.
    part.bitlocker = BitLockerSpec{numbers.integer("protection", 0), numbers.integer("lock", 0),
                                   numbers.integer("conversion", 0), numbers.integer("percent", 0)};
    if (auto done = numbers.finish(); !done) return done.error();
  }
  if (part.letter.size() > 1) reader.fail("\"letter\" must be one letter without colon");
  if (auto done = reader.finish(); !done) return done.error();
  return part;
}

ReliabilitySpec parseReliability(JsonReader& reader) {
  // Braced initialisation fills ReliabilitySpec's fields in declaration order, so this order must
  // match the struct.
  return {reader.optionalInteger("temp"),        reader.optionalInteger("tempMax"),
          reader.optionalInteger("wear"),        reader.optionalInteger("powerOnHours"),
          reader.optionalInteger("readErrUnc"),  reader.optionalInteger("readErrTotal"),
          reader.optionalInteger("writeErrUnc"), reader.optionalInteger("startStop")};
}

// Example: a 4096-byte sector, size 8192000 (2000 sectors) and a partition at offset 1048576 of
// size 4096000 pass. An offset of 1000 fails the multiple check.
Result<void> checkLayout(const DriveSpec& drive, const std::string& where) {
  if (drive.number < 0 || drive.number > 255) return Error{0, where + ": number must be 0 to 255"};
  if (drive.logicalSector != 512 && drive.logicalSector != 4096) {
    return Error{0, where + ": logicalSector must be 512 or 4096"};
  }
  if (drive.physicalSector < drive.logicalSector) {
    return Error{0, where + ": physicalSector is smaller than logicalSector"};
  }
  if (drive.size == 0 || drive.size % drive.logicalSector != 0) {
    return Error{0, where + ": size must be a positive multiple of the logical sector size"};
  }
  for (const auto& part : drive.partitions) {
    const std::string which = where + " partition " + std::to_string(part.partNumber);
    if (part.offset % drive.logicalSector != 0 || part.size % drive.logicalSector != 0 ||
        part.size == 0) {
      return Error{0, which + ": offset and size must be multiples of the logical sector size"};
    }
    if (part.offset + part.size > drive.size) return Error{0, which + ": ends beyond the drive"};
  }
  // Only an explicit RAW style can reach this point with partitions, because the default style is
  // GPT whenever partitions exist.
  if (!drive.partitions.empty() && drive.partitionStyle == kStyleRaw) {
    return Error{0, where + ": a RAW drive has no partitions"};
  }
  return {};
}

// "disk3-WDWCC4M0XYZ123.img". An image of old data has a name of its own: it
// holds what was written XOR the old data, so the same drive's image from a
// scenario without old data (of the same length, hence kept) would read as
// noise, partition table and all.
std::string defaultImage(const DriveSpec& drive) {
  std::string serial;
  for (const char c : drive.serial) {
    // Only letters and digits of the serial survive. An empty result drops the dash, so a drive 0
    // without a serial gets "disk0.img".
    if (std::isalnum(static_cast<unsigned char>(c))) serial += c;
  }
  return "disk" + std::to_string(drive.number) + (serial.empty() ? "" : "-" + serial) +
         (drive.medium.oldData ? "-old-data" : "") + ".img";
}

}  // namespace

Result<DriveSpec> parseDrive(const nlohmann::json& json, const std::string& hostName,
                             const std::filesystem::path& fixtureFolder) {
  const std::string where =
      json.is_object() && json.contains("number") ? "drive " + json["number"].dump() : "drive";
  JsonReader reader(json, where);
  DriveSpec drive;
  if (!reader.has("number") || !reader.has("size"))
    reader.fail("\"number\" and \"size\" are needed");
  drive.number = static_cast<int>(reader.integer("number", -1));
  // Enumerations are read by name from these tables. Bus defaults to SATA, and media type and
  // health default to 0.
  drive.busType = reader.enumeration("bus", busTypes(), kBusSata);
  drive.mediaType = reader.enumeration("mediaType", mediaTypes(), 0);
  drive.model = reader.text("model");
  drive.serial = reader.text("serial");
  drive.firmware = reader.text("firmware");
  drive.size = static_cast<std::uint64_t>(reader.integer("size", 0));
  drive.logicalSector = static_cast<std::uint32_t>(reader.integer("logicalSector", 512));
  // Defaults to the logical size, so a 4096-byte logical sector also gives a 4096-byte physical
  // sector unless set.
  drive.physicalSector =
      static_cast<std::uint32_t>(reader.integer("physicalSector", drive.logicalSector));
  drive.removable = reader.flag("removable", false);
  drive.isBoot = reader.flag("isBoot", false);
  drive.isSystem = reader.flag("isSystem", false);
  drive.isOffline = reader.flag("isOffline", false);
  drive.health = reader.enumeration("health", healthStates(), 0);
  drive.opStatus = reader.text("opStatus", "Online");
  if (const auto* counters = reader.object("reliability")) {
    JsonReader numbers(*counters, where + " reliability");
    drive.reliability = parseReliability(numbers);
    if (auto done = numbers.finish(); !done) return done.error();
  }
  if (const auto* parts = reader.list("partitions")) {
    for (std::size_t i = 0; i < parts->size(); ++i) {
      // Partition labels and default numbers use the 1-based list position.
      auto part = parsePartition((*parts)[i], where + " partition " + std::to_string(i + 1),
                                 static_cast<int>(i));
      if (!part) return part.error();
      drive.partitions.push_back(std::move(*part));
    }
  }
  // Read only after the partitions, because the default depends on whether any were given.
  drive.partitionStyle = reader.enumeration("partitionStyle", partitionStyles(),
                                            drive.partitions.empty() ? kStyleRaw : kStyleGpt);
  if (const auto* parents = reader.list("parents")) {
    for (std::size_t i = 0; i < parents->size(); ++i) {
      auto node = parseNode((*parents)[i], where + " parent " + std::to_string(i + 1));
      if (!node) return node.error();
      drive.parents.push_back(std::move(*node));
    }
  }

  // Needs bus, model, firmware and serial already read. The overrides below then change single
  // texts.
  drive.descriptor = defaultDescriptor(drive);
  if (const auto* texts = reader.object("descriptor")) {
    // A key given as null removes the text; a missing key keeps the default.
    for (auto [key, field] : {std::pair{"vendor", &DescriptorSpec::vendor},
                              std::pair{"product", &DescriptorSpec::product},
                              std::pair{"revision", &DescriptorSpec::revision},
                              std::pair{"serial", &DescriptorSpec::serial}}) {
      if (!texts->contains(key)) continue;
      const auto& value = (*texts)[key];
      if (!value.is_null() && !value.is_string()) {
        reader.fail(std::string("descriptor \"") + key + "\" must be a text or null");
        continue;
      }
      // The member pointer picks which optional of the descriptor is written.
      drive.descriptor.*field =
          value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
    }
  }

  // A given node replaces the default entirely. The default instance ID needs the final descriptor
  // and the parents, and the blanks below are filled on both paths.
  if (const auto* node = reader.object("node")) {
    auto parsed = parseNode(*node, where + " node");
    if (!parsed) return parsed.error();
    drive.node = std::move(*parsed);
  } else {
    drive.node.instanceId = defaultDiskInstanceId(drive);
  }
  if (drive.node.description.empty()) drive.node.description = "Disk drive";
  if (!drive.node.friendlyName) drive.node.friendlyName = drive.model;
  if (drive.node.service.empty()) drive.node.service = "disk";

  drive.uniqueId = reader.text("uniqueId");
  // NVMe gets "eui." plus 16 hex digits of a hash of serial and model. Other buses get the
  // instance ID plus ":" and the host name, so that ID depends on hostName.
  if (drive.uniqueId.empty()) {
    drive.uniqueId = drive.busType == kBusNvme
                         ? "eui." + hexDigits(stableHash(drive.serial + drive.model), 16)
                         : drive.node.instanceId + ":" + hostName;
  }
  // Example: drive 2 defaults to "Integrated : Adapter 0 : Port 2 : Target 0 : LUN 0".
  drive.location =
      reader.text("location", "Integrated : Adapter 0 : Port " + std::to_string(drive.number) +
                                  " : Target 0 : LUN 0");
  drive.image = reader.text("image");
  // An absolute path names an image made elsewhere (a real one for a benchmark).
  if (!drive.image.starts_with("/") &&
      (drive.image.find('/') != std::string::npos || drive.image.starts_with("."))) {
    reader.fail("\"image\" must be a plain file name or an absolute path");
  }
  // These objects are fetched before finish() but parsed only after the layout check.
  const DeviceDataKeys deviceKeys{.ata = reader.object("ata"),
                                  .nvme = reader.object("nvme"),
                                  .recorded = reader.object("recorded")};
  const auto* medium = reader.object("medium");

  if (auto done = reader.finish(); !done) return done.error();
  // Layout is checked after finish(), so that parseMedium receives a size and a logical sector
  // size that have already passed.
  if (auto layout = checkLayout(drive, where); !layout) return layout.error();
  if (medium != nullptr) {
    auto parsed = parseMedium(*medium, where + " medium", drive.size, drive.logicalSector);
    if (!parsed) return parsed.error();
    drive.medium = std::move(*parsed);
  }
  // The default image name depends on medium.oldData, so it is chosen only after the medium is
  // parsed.
  if (drive.image.empty()) drive.image = defaultImage(drive);
  // Device data comes last and sees the complete drive and the fixture folder.
  if (auto device = parseDeviceData(deviceKeys, drive, fixtureFolder); !device)
    return device.error();
  return drive;
}

Result<MachineSpec> parseScenario(const nlohmann::json& scenario) {
  JsonReader reader(scenario, "scenario");
  MachineSpec machine;
  // Read before the drives, because parseDrive uses it for default unique IDs.
  machine.hostName = reader.text("hostName", "LAB-PC");
  if (const auto* variables = reader.object("environment")) {
    for (const auto& [name, value] : variables->items()) {
      // A non-text value is reported and skipped, and the remaining variables are still read.
      if (!value.is_string()) {
        reader.fail("environment variable " + name + " must be a text");
        continue;
      }
      machine.environment.emplace_back(name, value.get<std::string>());
    }
  }
  // environmentValue compares names without case, so "systemdrive" given in the scenario also
  // counts as present.
  if (!environmentValue(machine, "SystemDrive"))
    machine.environment.emplace_back("SystemDrive", "C:");
  machine.elevated = reader.flag("elevated", true);
  const std::string elevation = reader.text("elevation", "accept");
  if (elevation != "accept" && elevation != "refuse") {
    reader.fail("\"elevation\" must be \"accept\" or \"refuse\"");
  }
  // Anything other than "accept" has already been reported, and only "accept" sets this flag.
  machine.elevationAccepted = elevation == "accept";
  if (const auto* desktop = reader.object("desktop")) {
    JsonReader answers(*desktop, "scenario desktop");
    if (const auto* list = answers.list("answers")) {
      for (const auto& answer : *list) {
        if (answer != "yes" && answer != "no") answers.fail("answers must be \"yes\" or \"no\"");
        // Each answer becomes true for "yes" and false otherwise, in list order.
        machine.answers.push_back(answer == "yes");
      }
    }
    if (auto done = answers.finish(); !done) return done.error();
  }
  if (const auto* clock = reader.object("clock")) {
    JsonReader scale(*clock, "scenario clock");
    machine.clockScale = scale.number("scale", 1.0);
    // The scale defaults to 1.0 and must be above 0.
    if (*machine.clockScale <= 0) scale.fail("\"scale\" must be above 0");
    if (auto done = scale.finish(); !done) return done.error();
  }
  // Read before the drives, because parseDrive receives it to find recorded fixtures.
  machine.fixtureFolder = reader.text("fixtureFolder");
  if (const auto* faults = reader.list("faults")) {
    // The faults are copied as raw JSON without being checked here.
    machine.faults.assign(faults->begin(), faults->end());
  }
  if (const auto* printers = reader.list("printers")) {
    for (const auto& printer : *printers) {
      JsonReader fields(printer, "printer");
      PrinterSpec described{fields.text("name"), fields.text("driver"), fields.text("port")};
      if (described.name.empty()) fields.fail("\"name\" is missing");
      if (auto done = fields.finish(); !done) return done.error();
      machine.printers.push_back(std::move(described));
    }
  }
  // Collects drive numbers, so that two drives sharing a number fail the whole scenario. Example:
  // two drives numbered 0 give "scenario: drive number 0 is used twice".
  std::set<int> numbers;
  if (const auto* drives = reader.list("drives")) {
    for (const auto& json : *drives) {
      auto drive = parseDrive(json, machine.hostName, machine.fixtureFolder);
      if (!drive) return drive.error();
      if (!numbers.insert(drive->number).second) {
        return Error{0,
                     "scenario: drive number " + std::to_string(drive->number) + " is used twice"};
      }
      machine.drives.push_back(std::move(*drive));
    }
  }
  // Runs last, so the errors of each drive are returned before those of the scenario's own keys.
  if (auto done = reader.finish(); !done) return done.error();
  return machine;
}

std::optional<std::string> environmentValue(const MachineSpec& machine, std::string_view name) {
  // Returns the first match in insertion order. If the scenario gives both "Path" and "PATH", the
  // one listed first wins, and nullopt means no match at all.
  for (const auto& [key, value] : machine.environment) {
    if (equalsNoCase(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace kel::lab
