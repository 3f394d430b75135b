#include "lab/nvme_builders.h"

#include <algorithm>
#include <cstdio>

#include "drives/bytes.h"

namespace kel::lab {

namespace {

constexpr std::size_t kIdentifyLength = 4096;
constexpr std::size_t kHealthLogLength = 512;
constexpr std::size_t kSelfTestLogLength = 564;
constexpr std::size_t kSanitizeLogLength = 512;
constexpr int kKelvin = 273;

// Identify Controller byte offsets (NVMe 1.4, Identify Controller data structure).
namespace identify_field {
constexpr std::size_t kVid = 0;
constexpr std::size_t kSsvid = 2;
constexpr std::size_t kSerial = 4;     // 20 bytes ASCII
constexpr std::size_t kModel = 24;     // 40 bytes
constexpr std::size_t kFirmware = 64;  // 8 bytes
constexpr std::size_t kRab = 72;
constexpr std::size_t kIeee = 73;  // 3 bytes, least significant first
constexpr std::size_t kMdts = 77;
constexpr std::size_t kCntlid = 78;
constexpr std::size_t kVer = 80;
constexpr std::size_t kCntrltype = 111;
constexpr std::size_t kOacs = 256;
constexpr std::size_t kAcl = 258;
constexpr std::size_t kAerl = 259;
constexpr std::size_t kFrmw = 260;
constexpr std::size_t kLpa = 261;
constexpr std::size_t kElpe = 262;
constexpr std::size_t kNpss = 263;
constexpr std::size_t kAvscc = 264;
constexpr std::size_t kApsta = 265;
constexpr std::size_t kWctemp = 266;
constexpr std::size_t kCctemp = 268;
constexpr std::size_t kTnvmcap = 280;  // 16 bytes
constexpr std::size_t kSanicap = 328;
constexpr std::size_t kSqes = 512;
constexpr std::size_t kCqes = 513;
constexpr std::size_t kNn = 516;
constexpr std::size_t kOncs = 520;
constexpr std::size_t kVwc = 525;
constexpr std::size_t kSubnqn = 768;  // 256 bytes, UTF-8, NUL-ended
constexpr std::size_t kPowerStates = 2048;
constexpr std::size_t kPowerStateSize = 32;
}  // namespace identify_field

// SMART / Health Information log (NVMe 1.4).
namespace health_field {
constexpr std::size_t kCriticalWarning = 0;
constexpr std::size_t kTemperature = 1;
constexpr std::size_t kAvailableSpare = 3;
constexpr std::size_t kSpareThreshold = 4;
constexpr std::size_t kPercentUsed = 5;
constexpr std::size_t kDataUnitsRead = 32;  // 16-byte counters from here on
constexpr std::size_t kDataUnitsWritten = 48;
constexpr std::size_t kHostReads = 64;
constexpr std::size_t kHostWrites = 80;
constexpr std::size_t kBusyTime = 96;
constexpr std::size_t kPowerCycles = 112;
constexpr std::size_t kPowerOnHours = 128;
constexpr std::size_t kUnsafeShutdowns = 144;
constexpr std::size_t kMediaErrors = 160;
constexpr std::size_t kErrorLogEntries = 176;
constexpr std::size_t kWarningTempTime = 192;
constexpr std::size_t kCriticalTempTime = 196;
}  // namespace health_field

// Identify strings are ASCII, left-aligned and padded with spaces (NVMe 1.4).
void putText(Block& block, std::size_t offset, std::size_t length, std::string_view text) {
  for (std::size_t i = 0; i < length; ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    block[offset + i] = static_cast<std::byte>(static_cast<unsigned char>(c));
  }
}

std::uint16_t kelvin(int celsius) {
  return static_cast<std::uint16_t>(std::max(0, celsius + kKelvin));
}

std::byte percentByte(int value) { return static_cast<std::byte>(std::clamp(value, 0, 255)); }

// NVMe Qualified Name of a controller without one of its own (NVMe 1.4, SUBNQN).
std::string subsystemName(const NvmeIdentity& identity) {
  char vendors[12];
  std::snprintf(vendors, sizeof vendors, "%04x%04x", identity.vid, identity.ssvid);
  std::string serial(identity.serial);
  serial.resize(20, ' ');
  std::string model(identity.model);
  model.resize(40, ' ');
  return "nqn.2014.08.org.nvmexpress:" + std::string(vendors) + serial + model;
}

}  // namespace

Block buildNvmeIdentify(const NvmeIdentity& id) {
  namespace at = identify_field;
  Block block(kIdentifyLength);
  drives::putLe<std::uint16_t>(block, at::kVid, id.vid);
  drives::putLe<std::uint16_t>(block, at::kSsvid, id.ssvid);
  putText(block, at::kSerial, 20, id.serial);
  putText(block, at::kModel, 40, id.model);
  putText(block, at::kFirmware, 8, id.firmware);
  block[at::kRab] = std::byte{2};
  for (std::size_t i = 0; i < 3; ++i)
    block[at::kIeee + i] = static_cast<std::byte>(id.oui >> (8 * i));
  block[at::kMdts] = std::byte{9};  // 2 MiB transfers with 4 KiB pages
  drives::putLe<std::uint16_t>(block, at::kCntlid, 6);
  drives::putLe<std::uint32_t>(block, at::kVer, id.version);
  if (id.version >= 0x00010400) block[at::kCntrltype] = std::byte{1};  // I/O controller
  // Security send/receive, format, firmware download, self-test.
  drives::putLe<std::uint16_t>(block, at::kOacs, 0x0017);
  block[at::kAcl] = std::byte{7};
  block[at::kAerl] = std::byte{3};
  block[at::kFrmw] = std::byte{0x16};  // three slots, activation without reset
  block[at::kLpa] = std::byte{0x06};   // command effects log, extended data for Get Log Page
  block[at::kElpe] = std::byte{63};    // 64 error log entries
  block[at::kNpss] = std::byte{2};     // power states 0 to 2
  block[at::kAvscc] = std::byte{1};
  block[at::kApsta] = std::byte{1};
  drives::putLe<std::uint16_t>(block, at::kWctemp, kelvin(id.warningTempC));
  drives::putLe<std::uint16_t>(block, at::kCctemp, kelvin(id.criticalTempC));
  drives::putLe<std::uint64_t>(block, at::kTnvmcap, id.capacity);
  drives::putLe<std::uint32_t>(block, at::kSanicap, id.sanicap);
  block[at::kSqes] = std::byte{0x66};  // 64-byte submission entries
  block[at::kCqes] = std::byte{0x44};  // 16-byte completion entries
  drives::putLe<std::uint32_t>(block, at::kNn, id.namespaces);
  drives::putLe<std::uint16_t>(block, at::kOncs, id.oncs);
  block[at::kVwc] = std::byte{1};  // volatile write cache present
  const std::string nqn = subsystemName(id);
  putText(block, at::kSubnqn, nqn.size(), nqn);
  // Two operational states of 8.0 and 6.0 W and one non-operational of 0.05 W.
  constexpr std::uint16_t kCentiwatts[] = {800, 600, 5};
  for (std::size_t state = 0; state < std::size(kCentiwatts); ++state) {
    auto descriptor = std::span(block).subspan(at::kPowerStates + state * at::kPowerStateSize,
                                               at::kPowerStateSize);
    drives::putLe<std::uint16_t>(descriptor, 0, kCentiwatts[state]);
    if (state == 2) descriptor[3] = std::byte{0x02};  // non-operational
  }
  return block;
}

Block buildHealthLog(const NvmeHealthFigures& figures) {
  namespace at = health_field;
  Block block(kHealthLogLength);
  block[at::kCriticalWarning] = std::byte{figures.criticalWarning};
  drives::putLe<std::uint16_t>(block, at::kTemperature, kelvin(figures.temperatureC));
  block[at::kAvailableSpare] = percentByte(figures.availableSpare);
  block[at::kSpareThreshold] = percentByte(figures.spareThreshold);
  block[at::kPercentUsed] = percentByte(figures.percentUsed);
  // The 128-bit counters; a description's figures fit their low halves.
  drives::putLe<std::uint64_t>(block, at::kDataUnitsRead, figures.dataUnitsRead);
  drives::putLe<std::uint64_t>(block, at::kDataUnitsWritten, figures.dataUnitsWritten);
  drives::putLe<std::uint64_t>(block, at::kHostReads, figures.hostReadCommands);
  drives::putLe<std::uint64_t>(block, at::kHostWrites, figures.hostWriteCommands);
  drives::putLe<std::uint64_t>(block, at::kBusyTime, figures.busyMinutes);
  drives::putLe<std::uint64_t>(block, at::kPowerCycles, figures.powerCycles);
  drives::putLe<std::uint64_t>(block, at::kPowerOnHours, figures.powerOnHours);
  drives::putLe<std::uint64_t>(block, at::kUnsafeShutdowns, figures.unsafeShutdowns);
  drives::putLe<std::uint64_t>(block, at::kMediaErrors, figures.mediaErrors);
  drives::putLe<std::uint64_t>(block, at::kErrorLogEntries, figures.errorLogEntries);
  drives::putLe<std::uint32_t>(block, at::kWarningTempTime, figures.warningTempMinutes);
  drives::putLe<std::uint32_t>(block, at::kCriticalTempTime, figures.criticalTempMinutes);
  return block;
}

Block buildErrorInformationLog(std::size_t length) { return Block(length); }

Block buildDeviceSelfTestLog() {
  // Current operation 0 (none), then 20 result descriptors of 28 bytes from
  // byte 4 whose result 0xF says "entry not used" (NVMe 1.4, Device Self-test log).
  Block block(kSelfTestLogLength);
  for (std::size_t i = 0; i < 20; ++i) block[4 + i * 28] = std::byte{0x0F};
  return block;
}

Block buildSanitizeStatusLog() {
  // SPROG 0xFFFF while no sanitize runs, SSTAT 0: never sanitized
  // (NVMe 1.4, Sanitize Status log).
  Block block(kSanitizeLogLength);
  drives::putLe<std::uint16_t>(block, 0, 0xFFFF);
  return block;
}

}  // namespace kel::lab
