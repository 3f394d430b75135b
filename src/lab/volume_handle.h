#pragma once
// An open handle on a lettered volume ("\\.\C:"), as the engine opens the
// system volume to learn which drive holds Windows. It answers the question
// which drive and partition it lives on; the lab does not model a volume's
// own data, so reads and writes on it fail.

#include <memory>
#include <string>

#include "lab/activity.h"
#include "lab/drive_bay.h"
#include "lab/journal.h"
#include "platform/platform.h"

namespace kel::lab {

class VolumeHandle final : public platform::Handle {
 public:
  // The volume with `letter` on partition `partNumber` of `drive`. `open`
  // keeps the machine waiting for the handle to close.
  VolumeHandle(std::shared_ptr<const LabDrive> drive, int partNumber, std::string letter,
               Journal& journal, Activity::Token open);

  Result<void> seek(std::uint64_t offset) override;
  Result<std::uint32_t> read(std::span<std::byte> into) override;
  Result<std::uint32_t> write(std::span<const std::byte> from) override;
  Result<void> flush() override;
  // IOCTL_STORAGE_GET_DEVICE_NUMBER; every other request is ERROR_INVALID_FUNCTION.
  Result<std::uint32_t> control(std::uint32_t code, std::span<const std::byte> in,
                                std::span<std::byte> out) override;

 private:
  Error fail(std::uint32_t code, const std::string& line);

  std::shared_ptr<const LabDrive> m_drive;
  int m_partNumber;
  std::string m_prefix;  // "volume C: "
  Journal& m_journal;
  Activity::Token m_open;
};

}  // namespace kel::lab
