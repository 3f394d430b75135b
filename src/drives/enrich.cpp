/*
 * Turns a Windows drive record plus the drive's own ATA or NVMe identify answers and health data
 * into the fields the page shows. enrichDisk runs the steps in a fixed order. The model is fixed
 * first because the brand is read from it, and hostIO runs last because its unit choice depends on
 * the brand. fillLife treats the hours, temperature and wear already in the record as Windows'
 * values, sets them aside, fills in the drive's own, then lets Windows fill the gaps. Every lookup
 * goes through the constant tables behind enrich_tables.h.
 */
#include "drives/enrich.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <regex>

#include "drives/enrich_tables.h"
#include "drives/normalize.h"

namespace kel::drives {
namespace {

using health::SmartAttr;

// Bytes in one GiB, 2^30.
constexpr double kGiB = 1073741824.0;
constexpr double kIntelUnit = 33554432.0;  // Intel counts host I/O in 32 MiB
// Raw counts from here up are sectors whatever the maker: as GiB they would be
// ten petabytes.
constexpr std::uint64_t kSectorCountFloor = 10'000'000;
// A drive rewritten 5000 times over is beyond any drive's endurance; a figure
// that large means the counter was read in the wrong unit.
constexpr double kMostFullDriveWrites = 5000.0;

// Upper-cases ASCII letters only; every other byte, including any above 127, passes through
// unchanged.
std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
  });
  return out;
}

// Four zero-padded upper-case hex digits; for example 0x1E4B gives "1E4B". The 8-byte buffer fits
// those four digits and the terminator.
std::string hex4(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

// Four hexadecimal digits, as the ID patterns capture them.
std::uint16_t readHex16(const std::ssub_match& digits) {
  std::uint16_t value = 0;
  std::from_chars(&*digits.first, &*digits.first + digits.length(), value, 16);
  return value;
}

// Case-insensitive and anchored at the start, so a bridge name only counts when the model begins
// with it.
bool showsBridgeChip(const std::string& model) {
  return std::regex_search(model, bridgeChipPattern());
}

// The whole part of a 128-bit counter held as a double, kept inside int64.
std::int64_t wholeNumber(double value) {
  if (!(value > 0)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return static_cast<std::int64_t>(value);
}

// Returns the first attribute with that ID. The pointer aims into smart.attrs and is only valid
// while that vector is unchanged.
const SmartAttr* findAttr(const health::SmartInfo& smart, int id) {
  const auto found = std::find_if(smart.attrs.begin(), smart.attrs.end(),
                                  [id](const SmartAttr& attr) { return attr.id == id; });
  return found == smart.attrs.end() ? nullptr : &*found;
}

bool believedHealth(const Disk& disk) { return disk.smart && disk.smart->available; }

// Host I/O converted to bytes, together with the unit the raw counter was read in.
struct HostCount {
  double bytes = 0;
  std::string_view unit;  // empty for a count of 0, which the page shows as not reported
};

// An ATA host I/O counter in bytes. Makers count in different units; the size
// of the number tells sectors from larger units.
HostCount hostCount(std::uint64_t raw, bool intel, bool inSectors, double sectorBytes) {
  const double count = static_cast<double>(raw);
  if (raw == 0) return {};
  if (intel) return {count * kIntelUnit, "units of 32 MiB"};
  if (inSectors || raw >= kSectorCountFloor) return {count * sectorBytes, "sectors"};
  return {count * kGiB, "units of GB"};
}

// The ATA model replaces Windows' name when that name is empty or is a bridge chip's; the NVMe
// model only fills an empty name. Firmware is taken from ATA only when Windows gave none.
void fillModel(Disk& disk, const AtaIdentify* ata, const NvmeIdentify* nvme, bool bridgeName) {
  if (ata && !ata->model.empty() && (disk.model.empty() || bridgeName)) disk.model = ata->model;
  if (nvme && !nvme->model.empty() && disk.model.empty()) disk.model = nvme->model;
  if (ata && disk.firmware.empty()) disk.firmware = ata->firmware;
}

// Sources are tried in a fixed order: the model name, the NVMe subsystem vendor, the ATA World
// Wide Name's OUI, then the NVMe IEEE ID. The first non-empty brand wins. If none names one, brand
// and brandSource keep whatever they held before.
void fillBrand(Disk& disk, const AtaIdentify* ata, const NvmeIdentify* nvme) {
  auto take = [&disk](std::string_view brand, const char* source) {
    if (brand.empty()) return false;
    disk.brand = brand;
    disk.brandSource = source;
    return true;
  };
  if (take(brandFromModel(disk.model), "model name")) return;
  // A controller maker's ID in the subsystem field names the chip, not the brand.
  if (nvme && !isControllerMaker(nvme->ssvid) &&
      take(pciVendorName(nvme->ssvid), "NVMe subsystem vendor ID")) {
    return;
  }
  if (ata && take(ouiMaker(ata->oui), "World Wide Name")) return;
  if (nvme) take(ouiMaker(nvme->oui), "NVMe IEEE ID");
}

// Vendor and device come from the VEN_/DEV_ part of the PCI instance ID. Failing that, only the
// NVMe vendor ID is used, with device 0, so no chip can be looked up. Vendor 0 means nothing
// usable was found.
void fillPciController(Disk& disk, const NvmeIdentify* nvme) {
  std::uint16_t vendor = 0;
  std::uint16_t device = 0;
  std::smatch match;
  if (std::regex_search(disk.pciId, match, pciIdPattern())) {
    vendor = readHex16(match[1]);
    device = readHex16(match[2]);
  } else if (nvme) {
    vendor = nvme->vid;
  }
  if (vendor == 0) {
    disk.controller = "Not reported";
    return;
  }
  // For example, vendor 0x1987 with device 0x5016 gives "PCI ID 1987:5016". Since 0x1987 is a
  // controller maker and 0x5016 is in the chip table, the first branch reports "Phison
  // PS5016-E16".
  const std::string idText = device != 0 ? "PCI ID " + hex4(vendor) + ":" + hex4(device)
                                         : "NVMe vendor ID " + hex4(vendor);
  const std::string_view chip = controllerChip(device);
  if (isControllerMaker(vendor) && !chip.empty()) {
    disk.controller = chip;
    disk.controllerNote = "Identified from " + idText;
  } else if (isControllerMaker(vendor)) {
    disk.controller = pciVendorName(vendor);
    disk.controllerNote =
        "Controller maker identified from " + idText + " (exact chip model not in table)";
  } else if (vendor == 0x144D) {
    disk.controller = "Samsung (in-house)";
    disk.controllerNote = "Samsung NVMe drives use Samsung's own controllers · " + idText;
  } else if (!chip.empty()) {
    // Some brands put their own vendor ID beside the controller maker's device
    // ID, which still points at the chip.
    disk.controller = std::string(chip) + " (likely)";
    disk.controllerNote = "Brand-assigned " + idText + " matches this controller's device ID";
  } else {
    const std::string_view name = pciVendorName(vendor);
    disk.controller = "Not exposed";
    disk.controllerNote = "Drive reports its brand's ID (" +
                          (name.empty() ? "vendor " + hex4(vendor) : std::string(name)) + ", " +
                          idText + ") instead of the controller maker";
  }
}

// The PCI path runs for an NVMe bus, any PCI parent or any NVMe identify answer. A USB drive
// without these gets a fixed text. Everything else falls to the SATA note, which keeps an earlier
// note such as the bridge-chip warning set in enrichDisk.
void fillController(Disk& disk, const NvmeIdentify* nvme) {
  if (disk.busType == "NVMe" || !disk.pciId.empty() || nvme) {
    fillPciController(disk, nvme);
  } else if (disk.busType == "USB") {
    disk.controller = "Not available (dock blocks it)";
  } else {
    disk.controller = "Not reported";
    if (disk.controllerNote.empty()) {
      disk.controllerNote = "SATA drives have no standard field for the controller chip";
    }
  }
}

// Returns false when the maximum speed or width is missing, the speed is not positive, or the
// generation is not in the table; fillLink then tries SATA. For example, max 4 x4 running at 3 x4
// gives "PCIe Gen4 x4 (running Gen3 x4 now)". The current link is only shown when both current
// values are present and differ from the maximum.
bool fillPcieLink(Disk& disk) {
  if (!disk.pciMaxSpeed || !disk.pciMaxWidth || *disk.pciMaxSpeed <= 0) return false;
  const std::string_view maxName = pcieGenerationName(*disk.pciMaxSpeed);
  if (maxName.empty()) return false;
  disk.link = "PCIe " + std::string(maxName) + " x" + std::to_string(*disk.pciMaxWidth);
  if (disk.pciLinkSpeed && disk.pciLinkWidth &&
      (*disk.pciLinkSpeed != *disk.pciMaxSpeed || *disk.pciLinkWidth != *disk.pciMaxWidth)) {
    const std::string_view nowName = pcieGenerationName(*disk.pciLinkSpeed);
    if (!nowName.empty()) {
      disk.link +=
          " (running " + std::string(nowName) + " x" + std::to_string(*disk.pciLinkWidth) + " now)";
    }
  }
  return true;
}

// For example, sataMax 3 with sataCur 2 gives "SATA 6 Gb/s (running at 3 Gb/s)". A current speed
// of 0, or one not below the maximum, adds nothing, and an unknown maximum leaves link unchanged.
void fillSataLink(Disk& disk, const AtaIdentify& ata) {
  const std::string_view maxName = sataSpeedName(ata.sataMax);
  if (maxName.empty()) return;
  disk.link = maxName;
  if (ata.sataCur > 0 && ata.sataCur < ata.sataMax) {
    std::string_view nowName = sataSpeedName(ata.sataCur);
    if (nowName.starts_with("SATA ")) nowName.remove_prefix(5);
    disk.link += " (running at " + std::string(nowName) + ")";
  }
}

void fillLink(Disk& disk, const AtaIdentify* ata) {
  if (fillPcieLink(disk)) return;
  if (ata) fillSataLink(disk, *ata);
}

// A synthetic ATA answer is skipped in favour of NVMe, when there is one. Form factor comes only
// from ATA and sanitize capability only from NVMe. Nothing is cleared when neither applies.
void fillDetails(Disk& disk, const AtaIdentify* ata, const NvmeIdentify* nvme) {
  if (ata && !ata->synthetic) {
    disk.trim = ata->trim;
    disk.formHint = ata->formFactor;
    disk.standard = ata->standard;
    disk.features = ata->features;
  } else if (nvme) {
    disk.trim = nvme->trim;
    disk.standard = nvme->standard;
    disk.features = nvme->features;
    disk.saniCap = nvme->saniCap;
  }
}

void lifeFromNvme(Disk& disk, const health::NVMeHealth& log) {
  disk.powerOnHours = wholeNumber(log.powerOnHours);
  // Temperatures outside -272 to 149 °C are left unset, so Windows' value may fill them later.
  if (log.tempC >= -272 && log.tempC <= 149) disk.temp = log.tempC;
  disk.wear = log.percentUsed;
  disk.lifeFrom = "NVMe health log";
}

void lifeFromAttrs(Disk& disk, const health::SmartInfo& smart) {
  for (const auto& attr : smart.attrs) {
    // Accepts 1 to 149 only. A raw of 0, or one with higher bytes set, is not taken as a
    // temperature.
    const bool plausibleTemp = attr.raw >= 1 && attr.raw <= 149;
    if (attr.id == 9) {
      // Keeps only the low 32 bits of the raw power-on count.
      disk.powerOnHours = static_cast<std::int64_t>(attr.raw & 0xFFFFFFFFu);
    } else if (attr.id == 194 && plausibleTemp) {
      disk.temp = static_cast<std::int64_t>(attr.raw);
    } else if (attr.id == 190 && plausibleTemp && !disk.temp) {
      // The airflow sensor only stands in for the drive's own temperature.
      disk.temp = static_cast<std::int64_t>(attr.raw);
    }
  }
  // A hard drive's attributes with these numbers mean something else.
  if (smart.attrs.empty() || disk.mediaType == "HDD") return;
  // Life attributes are tried in table order, and the first with a current value of 1 to 100 sets
  // the wear; for example, current 93 gives wear 7.
  for (const auto& life : lifeAttributes()) {
    const SmartAttr* attr = findAttr(smart, life.id);
    if (attr && attr->current >= 1 && attr->current <= 100) {
      disk.wear = 100 - attr->current;
      disk.lifeFrom = life.source;
      return;
    }
  }
}

// Windows' reliability counters report 0 for a value they do not know, so a 0
// is only believed when the counters knew something else about the drive.
void lifeFromWindows(Disk& disk, std::optional<std::int64_t> hours,
                     std::optional<std::int64_t> temp, std::optional<std::int64_t> wear) {
  // For example, Windows hours 1200 with wear 0 makes the 0 believable, so wear becomes 0. Hours
  // 0, temperature 0 and wear 0 leave all three unset. Each value only fills a gap the drive's own
  // data left.
  if (!disk.powerOnHours && hours && *hours > 0) disk.powerOnHours = hours;
  if (!disk.temp && temp && *temp > 0) disk.temp = temp;
  const bool countersKnewSomething = (hours && *hours > 0) || (temp && *temp > 0);
  if (!disk.wear && wear && (*wear > 0 || (*wear == 0 && countersKnewSomething))) {
    disk.wear = wear;
    disk.lifeFrom = "Windows reliability counter";
  }
}

// On entry the record holds Windows' values. They are saved and cleared so the drive's own data
// can take precedence, then given back for any gap. lifeFrom is only set by a source that supplies
// the wear.
void fillLife(Disk& disk) {
  const auto windowsHours = disk.powerOnHours;
  const auto windowsTemp = disk.temp;
  const auto windowsWear = disk.wear;
  disk.powerOnHours.reset();
  disk.temp.reset();
  disk.wear.reset();
  disk.lifeFrom.clear();
  if (believedHealth(disk)) {
    // The NVMe log goes first, and attributes read afterwards overwrite any hours or temperature
    // it set.
    if (disk.smart->nvme) lifeFromNvme(disk, *disk.smart->nvme);
    lifeFromAttrs(disk, *disk.smart);
  }
  lifeFromWindows(disk, windowsHours, windowsTemp, windowsWear);
}

}  // namespace

// Matching runs on the trimmed, upper-cased model, after dropping a leading "NVME ". The first
// table row whose prefix starts the name wins, so row order decides. For example, "NVMe Samsung
// SSD 980" becomes "SAMSUNG SSD 980" and matches the first row.
std::string brandFromModel(std::string_view model) {
  std::string name = trim(upper(model));
  if (name.starts_with("NVME ")) name.erase(0, 5);
  for (const auto& row : brandPrefixes()) {
    if (name.starts_with(row.prefix)) return std::string(row.brand);
  }
  for (const auto& row : brandPrefixes()) {
    // The prefix must follow a space, so it begins a later word.
    if (row.prefix.size() > 3 && name.find(" " + std::string(row.prefix)) != std::string::npos) {
      return std::string(row.brand);
    }
  }
  return {};
}

// For example, "USB\VID_174C&PID_55AA\..." gives 0x174C and "ASMedia". An unknown vendor keeps the
// matched digits as written, giving "USB 1234:ABCD". An ID with no VID/PID yields vendor 0 and an
// empty name.
UsbVendor usbVendor(std::string_view instanceId) {
  const std::string id(instanceId);
  std::smatch match;
  if (!std::regex_search(id, match, usbIdPattern())) return {};
  const std::uint16_t vendorId = readHex16(match[1]);
  const std::string_view known = usbVendorName(vendorId);
  return {vendorId,
          known.empty() ? "USB " + match[1].str() + ":" + match[2].str() : std::string(known)};
}

void hostIO(Disk& disk) {
  disk.hostWrites = 0;
  disk.hostReads = 0;
  disk.hostIONote.clear();
  if (!believedHealth(disk)) return;
  const auto& smart = *disk.smart;
  if (smart.nvme) {
    disk.hostWrites = smart.nvme->dataWrittenBytes;
    disk.hostReads = smart.nvme->dataReadBytes;
    disk.hostIONote = "from the NVMe health log (exact)";
    return;
  }

  // A missing or smaller logical sector size is treated as 512 bytes.
  const double sectorBytes = static_cast<double>(std::max<std::int64_t>(disk.logicalSector, 512));
  const bool intel = disk.brand == "Intel";
  // Crucial and Micron count host writes in 246 and use 241 for something else.
  const bool crucial = disk.brand.find("Crucial") != std::string::npos ||
                       disk.brand.find("Micron") != std::string::npos;
  // Attribute 246 is only used when the brand names Crucial or Micron and the drive actually
  // reports it; otherwise 241 is read.
  const int writtenId = crucial && findAttr(smart, 246) ? 246 : 241;

  if (const SmartAttr* written = findAttr(smart, writtenId)) {
    auto count = hostCount(written->raw, intel, writtenId == 246, sectorBytes);
    // For example, on a 1 TB drive a raw 6,000,000 below the floor reads as about 6.44e15 bytes in
    // GiB. That is over 5000 × 1e12, so it is re-read as sectors: 6,000,000 × 512 = 3,072,000,000
    // bytes.
    if (disk.size > 0 && count.bytes > kMostFullDriveWrites * static_cast<double>(disk.size)) {
      count = {static_cast<double>(written->raw) * sectorBytes, "sectors"};
    }
    disk.hostWrites = count.bytes;
    // An empty unit means the raw count was 0, so no note is written and the page shows writes as
    // not reported.
    if (!count.unit.empty()) {
      disk.hostIONote = "estimated from S.M.A.R.T. #" + std::to_string(writtenId) +
                        " (counted in " + std::string(count.unit) + ")";
    }
  }
  if (const SmartAttr* read = findAttr(smart, 242)) {
    // Reads use the same unit rules but are never treated as sectors by maker, get no size check
    // and write no note.
    disk.hostReads = hostCount(read->raw, intel, false, sectorBytes).bytes;
  }
}

// Order matters: the bridge check must see Windows' name before fillModel replaces it. fillBrand
// needs the final model, and hostIO needs the brand. Any step that finds nothing leaves the field
// it would set as it was.
void enrichDisk(Disk& disk, const AtaIdentify* ata, const NvmeIdentify* nvme) {
  const bool bridgeName = showsBridgeChip(disk.model);
  if (bridgeName) {
    // Set before the controller steps; fillPciController overwrites this note, while the SATA
    // branch keeps it.
    disk.controllerNote =
        "The name shown is the USB enclosure's bridge chip, not the drive. Connect the drive "
        "directly to see its real model.";
  }
  fillModel(disk, ata, nvme, bridgeName);
  fillBrand(disk, ata, nvme);
  if (ata) disk.wwn = ata->wwn;
  fillController(disk, nvme);
  fillLink(disk, ata);
  fillDetails(disk, ata, nvme);
  fillLife(disk);
  hostIO(disk);
}

}  // namespace kel::drives
