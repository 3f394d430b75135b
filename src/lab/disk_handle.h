#pragma once
// An open handle on a lab drive ("\\.\PhysicalDriveN"): positioned reads and
// writes on the drive's image and the control requests a disk driver answers,
// with the access checks, alignment rules and faults of a real one, and reads
// as slow and as flawed as the drive's medium.

#include <memory>

#include "lab/activity.h"
#include "lab/drive_bay.h"
#include "lab/faults.h"
#include "lab/journal.h"
#include "platform/platform.h"

namespace kel::lab {

class DiskHandle final : public platform::Handle {
 public:
  // `open` keeps the machine waiting for the handle to close.
  DiskHandle(std::shared_ptr<LabDrive> drive, const platform::OpenMode& mode, Journal& journal,
             FaultPlan& faults, Activity::Token open);

  Result<void> seek(std::uint64_t offset) override;
  Result<std::uint32_t> read(std::span<std::byte> into) override;
  Result<std::uint32_t> write(std::span<const std::byte> from) override;
  Result<void> flush() override;
  Result<std::uint32_t> control(std::uint32_t code, std::span<const std::byte> in,
                                std::span<std::byte> out) override;

 private:
  // The checks every call passes first: still connected, then the fault rules
  // (which may hang here). Journals `line` with the failure when one stops it.
  // Returns the rule whose bend the answer must show, if one fired.
  Result<std::optional<Fault>> enter(FaultCall call, const std::string& line);
  Result<void> checkTransfer(std::size_t length, std::uint32_t neededAccess,
                             const std::string& line);
  Error fail(std::uint32_t code, const std::string& line);
  std::string prefix() const;
  // A read as the medium makes it: it takes its transfer time, which runs
  // while the image is read, and fails where it meets an unreadable sector.
  Result<std::uint32_t> shapedRead(std::span<std::byte> into, bool unbuffered,
                                   const std::string& line);
  // Journals a read or write of the image and moves the position past it, or
  // journals its failure.
  Result<std::uint32_t> transferred(Result<std::size_t> moved, const std::string& line);
  // After a read: counts its bytes, and the drive stops answering or drops off
  // when its medium says so.
  void countRead(std::uint64_t bytes);

  std::shared_ptr<LabDrive> m_drive;
  platform::OpenMode m_mode;
  Journal& m_journal;
  FaultPlan& m_faults;
  std::uint64_t m_position = 0;
  Activity::Token m_open;
  // A plain medium reads straight from the image.
  bool m_shapedReads;
};

}  // namespace kel::lab
