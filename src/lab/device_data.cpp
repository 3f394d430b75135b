/*
 * Turns a drive's "ata", "nvme" and "recorded" JSON into the answers the drive gives its host: an
 * ATA identify with SMART data and thresholds, or an NVMe identify with a health log.
 * parseDeviceData first checks which keys fit the drive's bus, then reads any recorded blocks,
 * given inline or through a fixture file. It then hands them to composeAta or composeNvme, which
 * read overrides and default the figures from the drive spec and its Windows reliability counters.
 * Any block that was not recorded is then built from those figures. The reader helpers note a bad
 * value as a failure in the reader and go on with a fallback, so errors surface when finish() is
 * called.
 */
#include "lab/device_data.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "lab/ata_identify_builder.h"
#include "lab/json_reader.h"
#include "lab/nvme_builders.h"
#include "lab/recorded_answers.h"
#include "lab/scenario.h"
#include "lab/smart_builder.h"
#include "lab/storage_enums.h"
#include "lab/text.h"

namespace kel::lab {

namespace {

// ATA identify, the SMART pages and the NVMe health log are all this long.
constexpr std::size_t kPageSize = 512;
constexpr std::size_t kNvmeIdentifySize = 4096;
// The engine keeps the first 1024 bytes of an NVMe identify in its `raw` map.
constexpr std::size_t kNvmeIdentifyRecorded = 1024;
// 30 entries of 12 bytes, starting at offset 2, fill the SMART data page up to byte 362.
constexpr std::size_t kMaxAttributes = 30;
// Rotation speed for a drive whose media is not SSD when "rpm" is not given.
constexpr int kDefaultRpm = 7200;

// Word 168 form factor codes (ACS-4, IDENTIFY DEVICE word 168).
constexpr std::array<std::pair<std::string_view, int>, 9> kFormFactors{{
    {"5.25", 1},
    {"3.5", 2},
    {"2.5", 3},
    {"1.8", 4},
    {"<1.8", 5},
    {"mSATA", 6},
    {"M.2", 7},
    {"MicroSSD", 8},
    {"CFast", 9},
}};

// Blocks recorded from a real drive; a missing one is composed.
struct Recorded {
  std::optional<Block> ataIdentify;
  std::optional<Block> smartData;
  std::optional<Block> smartThresholds;
  std::optional<Block> nvmeIdentify;
  std::optional<Block> healthLog;
  // Only a fixture sets this; composeAta ORs it with the "selfAssessmentFails" key.
  std::optional<bool> selfAssessmentFails;
};

// A whole number of at least 0 and at most `max`.
std::uint64_t count(JsonReader& reader, std::string_view key, std::uint64_t fallback,
                    std::uint64_t max = 0x7FFFFFFFFFFFFFFF) {
  // A missing key gives the fallback without any failure.
  const auto value = reader.optionalInteger(key);
  if (!value) return fallback;
  // With the default max, which is the largest int64, only negatives fail; for "raw" the
  // 0xFFFFFFFFFFFF bound keeps the value within the 48-bit raw field.
  if (*value < 0 || static_cast<std::uint64_t>(*value) > max) {
    reader.fail("\"" + std::string(key) + "\" must be from 0 to " + std::to_string(max));
    return fallback;
  }
  return static_cast<std::uint64_t>(*value);
}

int small(JsonReader& reader, std::string_view key, int fallback, int min, int max) {
  const auto value = reader.optionalInteger(key);
  if (!value) return fallback;
  if (*value < min || *value > max) {
    reader.fail("\"" + std::string(key) + "\" must be from " + std::to_string(min) + " to " +
                std::to_string(max));
    return fallback;
  }
  return static_cast<int>(*value);
}

std::uint32_t code(JsonReader& reader, std::string_view key, std::uint32_t fallback,
                   std::uint32_t max) {
  const auto value = reader.optionalCode(key);
  if (!value) return fallback;
  if (*value > max) {
    reader.fail("\"" + std::string(key) + "\" is too large");
    return fallback;
  }
  return *value;
}

// Hexadecimal digits of a fixed count, as "5000c500a1b2c3d4" or "002538".
std::optional<std::uint64_t> hexNumber(JsonReader& reader, std::string_view key,
                                       std::size_t digits) {
  const auto text = reader.optionalText(key);
  if (!text) return std::nullopt;
  std::uint64_t value = 0;
  const auto* end = text->data() + text->size();
  // from_chars on its own would accept any length and stops at the first non-hex character, so
  // "0x2538" fails because stop lands on 'x'; the length check makes "wwn" exactly 16 digits and
  // "oui" exactly 6, so "002538" gives 0x2538.
  const auto [stop, error] = std::from_chars(text->data(), end, value, 16);
  if (error != std::errc() || stop != end || text->size() != digits) {
    reader.fail("\"" + std::string(key) + "\" must be " + std::to_string(digits) +
                " hexadecimal digits");
    return std::nullopt;
  }
  return value;
}

// A Windows reliability counter as the default of a figure the drive reports.
int counterOr(const std::optional<std::int64_t>& counter, int fallback) {
  return counter ? static_cast<int>(*counter) : fallback;
}
std::uint64_t countOr(const std::optional<std::int64_t>& counter) {
  // A missing or negative counter counts as 0.
  return counter && *counter >= 0 ? static_cast<std::uint64_t>(*counter) : 0;
}

// ---- recorded answers -----------------------------------------------------------

Result<Recorded> parseRecorded(const nlohmann::json& json, bool nvmeDrive,
                               const std::filesystem::path& folder, const std::string& where) {
  JsonReader reader(json, where + " recorded");
  Recorded recorded;
  // How the engine read the answers, when the object is its `raw` map.
  reader.optionalText("path");
  // A missing key leaves the target empty, so it will be composed later; a block that will not
  // load records a failure and also leaves it empty.
  const auto block = [&](std::string_view key, std::optional<Block>& into) {
    const auto* value = reader.value(key);
    if (value == nullptr) return;
    auto bytes = recordedBlock(*value, folder);
    if (!bytes) {
      reader.fail("\"" + std::string(key) + "\": " + bytes.error().message);
      return;
    }
    into = std::move(*bytes);
  };
  // "identify" is the drive's own identify, as in the engine's `raw` map.
  block("identify", nvmeDrive ? recorded.nvmeIdentify : recorded.ataIdentify);
  // Both keys would write the same NVMe identify, with the later one winning, so giving both is
  // rejected.
  if (nvmeDrive && reader.has("identify") && reader.has("nvmeIdentify"))
    reader.fail("give \"identify\" or \"nvmeIdentify\", not both");
  block("nvmeIdentify", recorded.nvmeIdentify);
  block("smartData", recorded.smartData);
  block("smartThresholds", recorded.smartThresholds);
  block("healthLog", recorded.healthLog);

  if (const auto name = reader.optionalText("fixture")) {
    auto bytes = readBlockFile(folder / *name);
    // A file that will not read passes its error on as the fixture's, so one message covers both
    // failures.
    auto fixture = bytes ? readFixture(*bytes) : Result<Fixture>(bytes.error());
    if (!fixture) {
      reader.fail("\"fixture\" " + *name + ": " + fixture.error().message);
    } else {
      // Blocks given one by one take precedence over the fixture's.
      if (!recorded.ataIdentify) recorded.ataIdentify = std::move(fixture->ataIdentify);
      if (!recorded.smartData) recorded.smartData = std::move(fixture->smartData);
      if (!recorded.smartThresholds) recorded.smartThresholds = std::move(fixture->smartThresholds);
      if (!recorded.nvmeIdentify) recorded.nvmeIdentify = std::move(fixture->nvmeIdentify);
      // This runs after the single blocks are read, so those keep their place; the fixture's
      // verdict is always taken.
      recorded.selfAssessmentFails = fixture->selfAssessmentFails;
    }
  }
  // Parse failures are reported before the consistency checks below are run.
  if (auto done = reader.finish(); !done) return done.error();

  const std::string prefix = where + " recorded: ";
  if (nvmeDrive && (recorded.ataIdentify || recorded.smartData || recorded.smartThresholds))
    return Error{0, prefix + "an NVMe drive has no ATA identify or SMART pages"};
  if (!nvmeDrive && (recorded.nvmeIdentify || recorded.healthLog))
    return Error{0, prefix + "only an NVMe drive has an NVMe identify or health log"};
  // The NVMe identify is left out here because it has its own size rule, checked below.
  for (const auto* blockValue : {&recorded.ataIdentify, &recorded.smartData,
                                 &recorded.smartThresholds, &recorded.healthLog}) {
    if (*blockValue && (*blockValue)->size() != kPageSize)
      return Error{0, prefix + "identify, SMART pages and health log are 512 bytes each"};
  }
  // composeAta only uses recorded thresholds together with recorded SMART data, so thresholds
  // given alone are rejected.
  if (recorded.smartThresholds && !recorded.smartData)
    return Error{0, prefix + "thresholds come with the SMART data they belong to"};
  if (recorded.nvmeIdentify) {
    const std::size_t size = recorded.nvmeIdentify->size();
    if (size < kNvmeIdentifyRecorded || size > kNvmeIdentifySize)
      return Error{0, prefix + "the NVMe identify must be 1024 to 4096 bytes"};
    // A 1024-byte recording, which is what the engine keeps, is padded with zero bytes to the full
    // 4096; for example, 2000 bytes grows by 2096 zeros.
    recorded.nvmeIdentify->resize(kNvmeIdentifySize);
  }
  return recorded;
}

// ---- ATA ----------------------------------------------------------------------

Result<SmartAttribute> parseAttribute(const nlohmann::json& json, const std::string& where) {
  JsonReader reader(json, where);
  SmartAttribute attribute;
  // The failure is recorded; small still returns 0, so parsing carries on to report any other
  // problems.
  if (!reader.has("id")) reader.fail("\"id\" is needed");
  attribute.id = small(reader, "id", 0, 1, 255);
  attribute.current = small(reader, "current", 100, 0, 255);
  // Worst defaults to current, which itself defaults to 100.
  attribute.worst = small(reader, "worst", attribute.current, 0, 255);
  attribute.threshold = small(reader, "threshold", 0, 0, 255);
  attribute.raw = count(reader, "raw", 0, 0xFFFFFFFFFFFF);
  // Default flags depend on the attribute id, so "id" must be read first.
  attribute.flags =
      static_cast<std::uint16_t>(code(reader, "flags", typicalFlags(attribute.id), 0xFFFF));
  if (auto done = reader.finish(); !done) return done.error();
  return attribute;
}

Result<AtaDeviceData> composeAta(const nlohmann::json& json, const DriveSpec& drive,
                                 Recorded recorded, const std::string& where) {
  JsonReader reader(json, where + " ata");
  AtaIdentity identity{
      .model = reader.text("model", drive.model),
      .serial = reader.text("serial", drive.serial),
      .firmware = reader.text("firmware", drive.firmware),
      .sectors = drive.size / drive.logicalSector,
      .logicalSector = drive.logicalSector,
      .physicalSector = drive.physicalSector,
  };
  const bool ssdByDefault = drive.mediaType == kMediaSsd;
  // The string "ssd" leaves rpm as AtaIdentity sets it. A number must fall within 1025 to 0xFFFE,
  // the rotation-rate range of IDENTIFY word 217. A missing "rpm" gives 0 for SSD media and 7200
  // otherwise.
  if (const auto* rpm = reader.value("rpm"); rpm != nullptr && rpm->is_string()) {
    if (*rpm != "ssd") reader.fail("\"rpm\" must be \"ssd\" or a speed such as 7200");
  } else {
    identity.rpm = small(reader, "rpm", ssdByDefault ? 0 : kDefaultRpm, 1025, 0xFFFE);
  }
  const bool rotating = identity.rpm != 0;
  identity.sataGen = small(reader, "sataGen", 3, 1, 3);
  // TRIM defaults to on for any drive that does not rotate.
  identity.trim = reader.flag("trim", !rotating);
  identity.wwn = hexNumber(reader, "wwn", 16);
  // Without "formFactor", a rotating drive is 3.5" (code 2) and any other drive 2.5" (code 3).
  identity.formFactor = rotating ? 2 : 3;
  if (const auto form = reader.optionalText("formFactor")) {
    const auto* known =
        std::ranges::find(kFormFactors, *form, &std::pair<std::string_view, int>::first);
    if (known == kFormFactors.end()) {
      reader.fail(
          "\"formFactor\" must be 5.25, 3.5, 2.5, 1.8, <1.8, mSATA, M.2, MicroSSD or CFast");
    } else {
      identity.formFactor = known->second;
    }
  }
  // Keys are decimal word numbers, such as {"217": 1}. A separate reader labels failures with
  // "identifyWords", and a bad key records a failure and moves on so every bad key is reported.
  if (const auto* words = reader.object("identifyWords")) {
    JsonReader overrides(*words, where + " ata identifyWords");
    for (const auto& [key, value] : words->items()) {
      int index = -1;
      const auto [stop, error] = std::from_chars(key.data(), key.data() + key.size(), index);
      if (error != std::errc() || stop != key.data() + key.size() || index < 0 || index > 255) {
        overrides.fail("\"" + key + "\" is not a word number from 0 to 255");
        continue;
      }
      identity.words[index] = static_cast<std::uint16_t>(code(overrides, key, 0, 0xFFFF));
    }
    if (auto done = overrides.finish(); !done) return done.error();
  }

  const ReliabilitySpec& counters = drive.reliability;
  // Power-on hours, power cycles and temperature default to the drive's reliability counters; the
  // temperature falls back to 30 when no counter is given.
  const SmartFigures figures{
      .powerOnHours = count(reader, "powerOnHours", countOr(counters.powerOnHours)),
      .powerCycles = count(reader, "powerCycles", countOr(counters.startStop)),
      .reallocated = count(reader, "reallocated", 0),
      .pending = count(reader, "pending", 0),
      .uncorrectable = count(reader, "uncorrectable", 0),
      .crcErrors = count(reader, "crcErrors", 0),
      .temperature = small(reader, "temperature", counterOr(counters.temp, 30), 0, 100),
  };
  // Each given attribute replaces the typical entry with the same id or adds a new one. The table
  // is re-sorted by id only when attributes were given.
  auto table = typicalAttributes(figures, rotating);
  if (const auto* attributes = reader.list("attributes")) {
    for (std::size_t i = 0; i < attributes->size(); ++i) {
      auto attribute =
          parseAttribute((*attributes)[i], where + " ata attribute " + std::to_string(i + 1));
      if (!attribute) return attribute.error();
      const auto same = std::ranges::find(table, attribute->id, &SmartAttribute::id);
      if (same != table.end()) {
        *same = *attribute;
      } else {
        table.push_back(*attribute);
      }
    }
    std::ranges::sort(table, {}, &SmartAttribute::id);
  }
  // The limit is checked after merging, so the typical attributes count toward the 30.
  if (table.size() > kMaxAttributes) reader.fail("a SMART table holds at most 30 attributes");
  const bool fails = reader.flag("selfAssessmentFails", false);
  if (auto done = reader.finish(); !done) return done.error();

  AtaDeviceData device;
  // A recorded identify is used whole; the identity overrides above only shape a composed one.
  device.identify =
      recorded.ataIdentify ? std::move(*recorded.ataIdentify) : buildAtaIdentify(identity);
  if (recorded.smartData) {
    device.smartData = std::move(*recorded.smartData);
    // Recorded SMART data without thresholds gets a threshold page built from an empty table.
    device.smartThresholds =
        recorded.smartThresholds ? std::move(*recorded.smartThresholds) : buildSmartThresholds({});
  } else {
    // Data and thresholds come from the same table, so their attribute ids match.
    device.smartData = buildSmartData(table, rotating);
    device.smartThresholds = buildSmartThresholds(table);
  }
  // The drive fails its self-assessment if either the key or the fixture says so.
  device.selfAssessmentFails = fails || recorded.selfAssessmentFails.value_or(false);
  return device;
}

// ---- NVMe ---------------------------------------------------------------------

// The vendor and subsystem vendor of the PCI device above the drive:
// PCI\VEN_144D&DEV_A80A&SUBSYS_A801144D holds VID 144D and SSVID 144D (the
// low half of SUBSYS).
std::pair<std::uint16_t, std::uint16_t> pciVendors(const DriveSpec& drive) {
  // This reads the 4 hex characters after `name` plus `skip` more. A name that is missing, or an
  // id too short to hold the digits, gives 0; for example, "SUBSYS_A801144D" with skip 4 gives
  // 0x144D.
  const auto field = [](std::string_view id, std::string_view name, std::size_t skip) {
    const auto at = id.find(name);
    std::uint16_t value = 0;
    if (at != std::string_view::npos && at + name.size() + skip + 4 <= id.size()) {
      const char* first = id.data() + at + name.size() + skip;
      std::from_chars(first, first + 4, value, 16);
    }
    return value;
  };
  for (const auto& parent : drive.parents) {
    // Ids are compared in upper case so lower-case ones still match. The first PCI parent in the
    // list decides.
    const std::string id = upper(parent.instanceId);
    if (id.starts_with("PCI\\")) return {field(id, "VEN_", 0), field(id, "SUBSYS_", 4)};
  }
  // With no PCI parent, both default to 0 unless "vid" and "ssvid" are given.
  return {0, 0};
}

// "1.4" or "1.3.0": VER as major << 16 | minor << 8 | tertiary.
std::optional<std::uint32_t> nvmeVersion(std::string_view text) {
  // For "1.4", parts become 1 and 4, and the end is reached at the second part, giving 1 << 16 | 4
  // << 8 = 0x10400. A lone "1", a fourth part, an empty part or any part above 255 gives nullopt.
  std::uint32_t parts[3] = {0, 0, 0};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t part = 0; part < 3; ++part) {
    const auto [stop, error] = std::from_chars(at, end, parts[part]);
    if (error != std::errc() || parts[part] > 255) return std::nullopt;
    if (stop == end) {
      if (part == 0) return std::nullopt;
      return parts[0] << 16 | parts[1] << 8 | parts[2];
    }
    if (*stop != '.') return std::nullopt;
    at = stop + 1;
  }
  return std::nullopt;
}

// Windows shows an NVMe serial in its own form ("0025_38B5_11A2_4C7E."); the
// controller's own is the bare characters.
std::string bareSerial(std::string_view serial) {
  // For example, "0025_38B5_11A2_4C7E." becomes "002538B511A24C7E".
  std::string bare;
  for (const char c : serial) {
    if (c != '_' && c != '.' && c != ' ') bare += c;
  }
  return bare;
}

Result<NvmeControllerData> composeNvme(const nlohmann::json& json, const DriveSpec& drive,
                                       Recorded recorded, const std::string& where) {
  JsonReader reader(json, where + " nvme");
  const auto [vid, ssvid] = pciVendors(drive);
  NvmeIdentity identity{
      .vid = static_cast<std::uint16_t>(code(reader, "vid", vid, 0xFFFF)),
      .ssvid = static_cast<std::uint16_t>(code(reader, "ssvid", ssvid, 0xFFFF)),
      .serial = reader.text("serial", bareSerial(drive.serial)),
      .model = reader.text("model", drive.model),
      .firmware = reader.text("firmware", drive.firmware),
      .oui = static_cast<std::uint32_t>(hexNumber(reader, "oui", 6).value_or(0)),
      .capacity = drive.size,
      .oncs = static_cast<std::uint16_t>(code(reader, "oncs", 0x0014, 0xFFFF)),
      .sanicap = code(reader, "sanicap", 0, 0xFFFFFFFF),
  };
  // The default "1.3" becomes 0x10300.
  const std::string version = reader.text("version", "1.3");
  if (auto number = nvmeVersion(version)) {
    identity.version = *number;
  } else {
    reader.fail("\"version\" must be a version such as \"1.4\"");
  }
  const ReliabilitySpec& counters = drive.reliability;
  const NvmeHealthFigures figures{
      .criticalWarning = static_cast<std::uint8_t>(code(reader, "criticalWarning", 0, 0xFF)),
      .temperatureC = small(reader, "temperatureC", counterOr(counters.temp, 35), -273, 65262),
      .availableSpare = small(reader, "availableSpare", 100, 0, 255),
      .spareThreshold = small(reader, "spareThreshold", 10, 0, 255),
      .percentUsed = small(reader, "percentUsed", counterOr(counters.wear, 0), 0, 255),
      .dataUnitsRead = count(reader, "dataUnitsRead", 0),
      .dataUnitsWritten = count(reader, "dataUnitsWritten", 0),
      .hostReadCommands = count(reader, "hostReadCommands", 0),
      .hostWriteCommands = count(reader, "hostWriteCommands", 0),
      .busyMinutes = count(reader, "busyMinutes", 0),
      .powerCycles = count(reader, "powerCycles", countOr(counters.startStop)),
      .powerOnHours = count(reader, "powerOnHours", countOr(counters.powerOnHours)),
      .unsafeShutdowns = count(reader, "unsafeShutdowns", 0),
      .mediaErrors = count(reader, "mediaErrors", 0),
      .errorLogEntries = count(reader, "errorLogEntries", 0),
      .warningTempMinutes =
          static_cast<std::uint32_t>(count(reader, "warningTempMinutes", 0, 0xFFFFFFFF)),
      .criticalTempMinutes =
          static_cast<std::uint32_t>(count(reader, "criticalTempMinutes", 0, 0xFFFFFFFF)),
  };
  if (auto done = reader.finish(); !done) return done.error();

  NvmeControllerData controller;
  // Each recorded block replaces its composed one on its own, so a recorded identify can sit
  // beside a composed health log.
  controller.identify =
      recorded.nvmeIdentify ? std::move(*recorded.nvmeIdentify) : buildNvmeIdentify(identity);
  controller.healthLog =
      recorded.healthLog ? std::move(*recorded.healthLog) : buildHealthLog(figures);
  return controller;
}

}  // namespace

Result<void> parseDeviceData(const DeviceDataKeys& keys, DriveSpec& drive,
                             const std::filesystem::path& fixtureFolder) {
  const std::string where = "drive " + std::to_string(drive.number);
  const bool nvmeDrive = drive.busType == kBusNvme;
  // SATA and ATA drives always get ATA answers, even when no key is given.
  const bool ataByDefault = drive.busType == kBusSata || drive.busType == kBusAta;
  if (keys.nvme != nullptr && !nvmeDrive)
    return Error{0, where + ": \"nvme\" is for drives on the NVMe bus"};
  // USB is turned away here, so the fallback branch below never gives a USB drive ATA answers.
  if ((keys.ata != nullptr || keys.recorded != nullptr) && drive.busType == kBusUsb) {
    return Error{0, where +
                        ": a USB drive's own answers come through its bridge, which the lab "
                        "does not model yet"};
  }
  if (keys.ata != nullptr && nvmeDrive)
    return Error{0, where + ": \"ata\" is for drives that are not on the NVMe bus"};

  Recorded recorded;
  if (keys.recorded != nullptr) {
    auto parsed = parseRecorded(*keys.recorded, nvmeDrive, fixtureFolder, where);
    if (!parsed) return parsed.error();
    recorded = std::move(*parsed);
  }
  // An empty object lets composeAta and composeNvme run with every default when their own key is
  // missing.
  const nlohmann::json none = nlohmann::json::object();
  if (nvmeDrive) {
    auto controller = composeNvme(keys.nvme ? *keys.nvme : none, drive, std::move(recorded), where);
    if (!controller) return controller.error();
    drive.nvme = std::move(*controller);
  } else if (ataByDefault || keys.ata != nullptr || keys.recorded != nullptr) {
    auto device = composeAta(keys.ata ? *keys.ata : none, drive, std::move(recorded), where);
    if (!device) return device.error();
    drive.ata = std::move(*device);
  }
  // A drive that matched neither branch, such as any USB drive, is left without ATA or NVMe
  // answers.
  return {};
}

}  // namespace kel::lab
