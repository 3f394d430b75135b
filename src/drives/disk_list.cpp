/*
 * Holds the latest drive list behind one mutex. store swaps the list whole, find copies a record
 * out, and update edits records in place.
 */
#include "drives/disk_list.h"

namespace kel::drives {

void DiskList::store(std::vector<Disk> disks) {
  std::lock_guard lock(m_mutex);
  m_disks = std::move(disks);
}

std::optional<Disk> DiskList::find(int number) const {
  std::lock_guard lock(m_mutex);
  for (const auto& disk : m_disks) {
    if (disk.number == number) return disk;
  }
  return std::nullopt;
}

void DiskList::update(int number, const std::function<void(Disk&)>& change) {
  std::lock_guard lock(m_mutex);
  for (auto& disk : m_disks) {
    // Every record with that number is changed, not just the first, while find returns only the
    // first.
    if (disk.number == number) change(disk);
  }
}

}  // namespace kel::drives
