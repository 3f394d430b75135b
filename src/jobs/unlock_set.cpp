/*
 * Keeps the keys of unlocked drives in a mutex-guarded set and stamps drive records with
 * protection and unlock flags. markProtection consults the set only for protected drives, taking
 * the mutex once per such drive.
 */
#include "jobs/unlock_set.h"

namespace kel::jobs {
namespace {

std::string keyOf(const drives::Disk& disk) {
  // The separator keeps number 1 with serial "23" apart from number 12 with serial "3".
  return std::to_string(disk.number) + "|" + disk.serial;
}

}  // namespace

bool isProtectedDrive(const drives::Disk& disk) {
  return disk.isBoot || disk.isSystem || disk.hostsWindows;
}

void UnlockSet::unlock(const drives::Disk& disk) {
  const std::lock_guard lock(m_mutex);
  m_keys.insert(keyOf(disk));
}

void UnlockSet::lock(const drives::Disk& disk) {
  const std::lock_guard lock(m_mutex);
  m_keys.erase(keyOf(disk));
}

bool UnlockSet::isUnlocked(const drives::Disk& disk) const {
  const std::lock_guard lock(m_mutex);
  return m_keys.contains(keyOf(disk));
}

void UnlockSet::markProtection(std::span<drives::Disk> disks) const {
  for (drives::Disk& disk : disks) {
    disk.isProtected = isProtectedDrive(disk);
    disk.unlocked = disk.isProtected && isUnlocked(disk);
  }
}

}  // namespace kel::jobs
