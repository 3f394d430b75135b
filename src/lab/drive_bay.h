#pragma once
// The drives plugged into the lab machine, by number, each with its medium.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "lab/scenario.h"
#include "lab/sparse_image.h"
#include "platform/result.h"

namespace kel::lab {

class DriveBay;

struct LabDrive {
  static constexpr std::uint64_t kNowhere = std::numeric_limits<std::uint64_t>::max();

  DriveSpec described;
  std::unique_ptr<SparseImage> image;
  // Cleared when the drive is unplugged; handles still holding it fail from then on.
  std::atomic<bool> connected{true};
  // What the medium's rules look at: bytes read so far, and where the last
  // read ended (a read from there needs no access time).
  std::atomic<std::uint64_t> bytesRead{0};
  std::atomic<std::uint64_t> readEnd{kNowhere};
  // The bay it is plugged into, so a medium that drops off can unplug itself.
  DriveBay* bay = nullptr;
};

class DriveBay {
 public:
  explicit DriveBay(std::filesystem::path imageFolder);

  // Adds a drive under its number, which must be free. A new image (or one of
  // the wrong size) is made and gets the scenario's partition table; an image
  // of the right size is used as it is.
  Result<void> plug(DriveSpec described);
  // Removes the drive and marks it disconnected.
  Result<void> unplug(int number);
  // Removes this very drive, unless it is gone already (perhaps replaced by
  // another drive under its number); false then.
  bool unplug(const LabDrive& drive);
  // Null when no drive has this number.
  std::shared_ptr<LabDrive> find(int number) const;
  // In ascending number.
  std::vector<std::shared_ptr<const LabDrive>> drives() const;

 private:
  std::filesystem::path m_imageFolder;
  mutable std::mutex m_mutex;
  std::map<int, std::shared_ptr<LabDrive>> m_drives;
};

}  // namespace kel::lab
