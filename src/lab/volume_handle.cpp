/*
 * Implements a volume handle whose only working request is IOCTL_STORAGE_GET_DEVICE_NUMBER,
 * answered from the shared drive record and the partition number fixed at construction. Every
 * failure goes through fail(), which journals the request line with " -> " and the Win32 code
 * before turning the code into an Error; a successful request journals the line alone. The
 * activity token lives as long as the handle.
 */
#include "lab/volume_handle.h"

#include "drives/bytes.h"
#include "lab/windows_error.h"
#include "lab/wire_layouts.h"
#include "platform/win_errors.h"

namespace kel::lab {
namespace {

// winioctl.h IOCTL_STORAGE_GET_DEVICE_NUMBER: no input, STORAGE_DEVICE_NUMBER
// out: DeviceType @0, DeviceNumber @4, PartitionNumber @8, all DWORD.
constexpr std::uint32_t kIoctlStorageGetDeviceNumber = wire::ctlCode(
    wire::kFileDeviceMassStorage, 0x0420, wire::kMethodBuffered, wire::kFileAnyAccess);
// 0x2D << 16 | 0x0420 << 2 gives 0x002D1080; method and access are both 0.
static_assert(kIoctlStorageGetDeviceNumber == 0x002D1080);
constexpr std::size_t kDeviceNumberSize = 12;
constexpr std::size_t kDeviceType = 0;
constexpr std::size_t kDeviceNumber = 4;
constexpr std::size_t kPartitionNumber = 8;
constexpr std::uint32_t kFileDeviceDisk = 0x07;  // devioctl.h FILE_DEVICE_DISK

}  // namespace

VolumeHandle::VolumeHandle(std::shared_ptr<const LabDrive> drive, int partNumber,
                           std::string letter, Journal& journal, Activity::Token open)
    : m_drive(std::move(drive)),
      m_partNumber(partNumber),
      m_prefix("volume " + letter + ": "),
      m_journal(journal),
      m_open(std::move(open)) {}

Error VolumeHandle::fail(std::uint32_t code, const std::string& line) {
  m_journal.add(line + " -> " + std::to_string(code));
  return windowsError(code);
}

Result<void> VolumeHandle::seek(std::uint64_t) {
  return fail(win::kErrorInvalidFunction, m_prefix + "seek");
}

Result<std::uint32_t> VolumeHandle::read(std::span<std::byte>) {
  return fail(win::kErrorInvalidFunction, m_prefix + "read");
}

Result<std::uint32_t> VolumeHandle::write(std::span<const std::byte>) {
  return fail(win::kErrorInvalidFunction, m_prefix + "write");
}

Result<void> VolumeHandle::flush() { return fail(win::kErrorInvalidFunction, m_prefix + "flush"); }

Result<std::uint32_t> VolumeHandle::control(std::uint32_t code, std::span<const std::byte>,
                                            std::span<std::byte> out) {
  // The code is checked first, so an unknown request fails the same way whether or not the drive
  // is connected.
  if (code != kIoctlStorageGetDeviceNumber) {
    return fail(win::kErrorInvalidFunction, m_prefix + "control " + hex32(code) + " unknown");
  }
  const std::string line = m_prefix + "control " + hex32(code) + " device number";
  // Connection is tested before the buffer size: an unplugged drive reports
  // ERROR_DEVICE_NOT_CONNECTED even to a short buffer.
  if (!m_drive->connected) return fail(win::kErrorDeviceNotConnected, line);
  // Only the first 12 bytes are written and counted; a larger buffer keeps the rest unchanged.
  if (out.size() < kDeviceNumberSize) return fail(win::kErrorInsufficientBuffer, line);
  drives::putLe<std::uint32_t>(out, kDeviceType, kFileDeviceDisk);
  drives::putLe<std::uint32_t>(out, kDeviceNumber,
                               static_cast<std::uint32_t>(m_drive->described.number));
  drives::putLe<std::uint32_t>(out, kPartitionNumber, static_cast<std::uint32_t>(m_partNumber));
  m_journal.add(line);
  return static_cast<std::uint32_t>(kDeviceNumberSize);
}

}  // namespace kel::lab
