#pragma once
// The drive list of the most recent successful listing, kept for every request
// that names a drive by number.

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "drives/disk.h"

namespace kel::drives {

class DiskList {
 public:
  // Replaces the whole list.
  void store(std::vector<Disk> disks);
  // A copy of the drive with this number, if the last listing had it.
  std::optional<Disk> find(int number) const;
  // Changes the kept record of drive `number` in place, under the list's lock,
  // so a change is seen before the next listing; nothing when it is not listed.
  void update(int number, const std::function<void(Disk&)>& change);

 private:
  mutable std::mutex m_mutex;
  std::vector<Disk> m_disks;
};

}  // namespace kel::drives
