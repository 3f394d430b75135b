/*
 * Fills a drive record from the drive itself. It opens the drive through openIoctl and copies the
 * storage device descriptor's texts, then takes the NVMe path (protocol queries for identify data
 * and the health log) or the ATA path (identify, SMART data and thresholds, SMART status). Either
 * path writes into the record's fresh SmartInfo, including hex copies of the raw bytes, and leaves
 * parsed identify data in an Identities value. enrichDisk receives that value last, with null
 * pointers for whatever was not found.
 */
#include "drives/read_drive_info.h"

#include <optional>
#include <span>

#include "drives/ata_commands.h"
#include "drives/device_access.h"
#include "drives/device_descriptor.h"
#include "drives/enrich.h"
#include "drives/identify.h"
#include "drives/nvme_query.h"
#include "health/ata_smart.h"
#include "health/nvme_health.h"

namespace kel::drives {
namespace {

constexpr std::uint32_t kIdentifyController = 1;  // CNS 01h
constexpr std::uint32_t kIdentifyLength = 4096;
constexpr std::uint32_t kHealthLog = 0x02;
constexpr std::uint32_t kHealthLogLength = 512;
// The identify kept for diagnosis: the part the parser reads.
constexpr std::size_t kIdentifyKept = 1024;

constexpr std::uint8_t kIdentifyDevice = 0xEC;
constexpr std::uint8_t kSmart = 0xB0;
constexpr std::uint8_t kSmartReadData = 0xD0;
constexpr std::uint8_t kSmartReadThresholds = 0xD1;

// Two lowercase hex digits per byte, high nibble first, so 512 bytes become 1024 characters.
std::string hex(std::span<const std::byte> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::byte value : bytes) {
    const auto bits = std::to_integer<unsigned>(value);
    text += kDigits[bits >> 4];
    text += kDigits[bits & 0x0F];
  }
  return text;
}

// The identify data each path managed to parse; both stay empty on paths that fail or are not
// taken.
struct Identities {
  std::optional<AtaIdentify> ata;
  std::optional<NvmeIdentify> nvme;
};

void readNvme(platform::Handle& handle, Disk& disk, Identities& found) {
  // Relies on readDriveInfo having given the record a SmartInfo before either path runs.
  auto& smart = *disk.smart;
  smart.kind = "NVMe";
  smart.raw = {{"path", "direct NVMe (IOCTL_STORAGE_QUERY_PROPERTY)"}};
  // A failed identify is not reported: the health log is still asked for, and only its failure
  // sets the error.
  if (auto identify = nvmeQuery(handle, NvmeDataType::kIdentify, kIdentifyController, kIdentifyLength)) {
    found.nvme = parseNVMeIdentify(*identify);
    smart.raw["identify"] =
        hex(std::span<const std::byte>(*identify).first(std::min(identify->size(), kIdentifyKept)));
  }
  auto log = nvmeQuery(handle, NvmeDataType::kLogPage, kHealthLog, kHealthLogLength);
  if (!log) {
    smart.error = "The NVMe driver did not return SMART data (" + log.error().message + ")";
    return;
  }
  smart.raw["healthLog"] = hex(*log);
  // A log that does not parse leaves available false and no verdict, and sets no error text.
  if (auto health = health::parseNVMeHealth(*log)) {
    smart.nvme = *health;
    smart.available = true;
    health::judgeNVMe(smart);
  }
}

void readAta(platform::Handle& handle, Disk& disk, Identities& found) {
  auto& smart = *disk.smart;
  smart.kind = "ATA";
  if (auto identify = ataCommand(handle, 0, kIdentifyDevice)) {
    found.ata = parseATAIdentify(*identify);
  }
  auto data = ataCommand(handle, kSmartReadData, kSmart);
  smart.raw = {{"path", "direct SATA (SMART_RCV_DRIVE_DATA)"}};
  if (!data) {
    smart.error = "Drive did not return SMART data (" + data.error().message + ")";
    return;
  }
  smart.raw["smartData"] = hex(*data);
  // Missing thresholds only leave every threshold at 0.
  const auto thresholds = ataCommand(handle, kSmartReadThresholds, kSmart);
  smart.attrs = health::parseATASmart(
      *data, thresholds ? std::span<const std::byte>(*thresholds) : std::span<const std::byte>());
  const SmartStatus status = ataSmartStatus(handle);
  // An empty attribute table counts as unavailable even though the SMART read succeeded. The
  // verdict uses the threshold flag only when the status query itself was valid.
  smart.available = !smart.attrs.empty();
  if (!smart.available) {
    smart.error = "Drive returned an empty SMART table";
    return;
  }
  health::judgeATA(smart, status.valid && status.thresholdExceeded);
}

}  // namespace

void readDriveInfo(platform::Devices& devices, Disk& disk) {
  disk.smart = health::SmartInfo{};
  Identities found;
  if (auto handle = openIoctl(devices, disk.number); !handle) {
    disk.smart->error = "Could not open drive: " + handle.error().message;
  } else {
    // A refused descriptor only leaves the device texts empty.
    if (auto descriptor = deviceDescriptor(**handle)) {
      disk.devVendor = descriptor->vendor;
      disk.devProduct = descriptor->product;
      disk.devSerial = descriptor->serial;
    }
    // Drives behind a USB bridge are read through the bridge's pass-through,
    // which this build does not speak yet: they keep what Windows reports.
    const bool behindUsb = disk.busType == "USB" || !disk.usbId.empty();
    if (!behindUsb && disk.busType == "NVMe") {
      readNvme(**handle, disk, found);
    } else if (!behindUsb) {
      readAta(**handle, disk, found);
    }
  }
  enrichDisk(disk, found.ata ? &*found.ata : nullptr, found.nvme ? &*found.nvme : nullptr);
}

}  // namespace kel::drives
