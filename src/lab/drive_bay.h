#pragma once
// The drives plugged into the lab machine, by number, each with its medium.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "lab/scenario.h"
#include "lab/sparse_image.h"
#include "platform/platform.h"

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
  // The bay it is plugged into: the clock its medium's time passes on, and
  // the way out for a medium that drops off.
  DriveBay* bay = nullptr;
};

class DriveBay {
 public:
  // Called with a drive's number once it has left the bay, outside the bay's
  // lock, so the machine does what follows every removal in one place.
  using Unplugged = std::function<void(int number)>;

  // Images live in `imageFolder`; `clock` is the machine's, which the drives'
  // transfers take their time on.
  DriveBay(std::filesystem::path imageFolder, platform::Clock& clock, Unplugged unplugged);

  // Adds a drive under its number, which must be free. A new image (or one of
  // the wrong size) is made and gets the scenario's partition table; an image
  // of the right size is used as it is.
  Result<void> plug(DriveSpec described);
  // Removes the drive and marks it disconnected, then calls `unplugged`.
  Result<void> unplug(int number);
  // The same for this very drive, unless it is gone already (perhaps replaced
  // by another drive under its number); false then, and nothing is called.
  bool unplug(const LabDrive& drive);
  // Null when no drive has this number.
  std::shared_ptr<LabDrive> find(int number) const;
  // In ascending number.
  std::vector<std::shared_ptr<const LabDrive>> drives() const;
  platform::Clock& clock() const { return m_clock; }

 private:
  std::filesystem::path m_imageFolder;
  platform::Clock& m_clock;
  Unplugged m_unplugged;
  mutable std::mutex m_mutex;
  std::map<int, std::shared_ptr<LabDrive>> m_drives;
};

}  // namespace kel::lab
