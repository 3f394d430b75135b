#pragma once
// The drives plugged into the lab machine, by number, each with its medium.

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "lab/scenario.h"
#include "lab/sparse_image.h"
#include "platform/result.h"

namespace kel::lab {

struct LabDrive {
  DriveSpec described;
  std::unique_ptr<SparseImage> image;
  // Cleared when the drive is unplugged; handles still holding it fail from then on.
  std::atomic<bool> connected{true};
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
