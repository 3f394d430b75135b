#pragma once
// The drives the user unlocked for this session: a drive that boots or holds
// the running system is protected against tests and writes, and an unlock
// lifts that for the read-only tests until it is taken back or the program
// ends. Nothing of it is ever written to disk.

#include <mutex>
#include <set>
#include <span>
#include <string>

#include "drives/disk.h"

namespace kel::jobs {

// A drive boots, holds the system volume or holds the running Windows.
bool isProtectedDrive(const drives::Disk& disk);

class UnlockSet {
 public:
  // The key holds the number and the serial, so an unlock neither carries over
  // to another drive that later gets the same number nor follows the drive to
  // another number.
  void unlock(const drives::Disk& disk);
  void lock(const drives::Disk& disk);
  bool isUnlocked(const drives::Disk& disk) const;

  // Sets `isProtected` of every record, and `unlocked` when it is protected and
  // unlocked.
  void markProtection(std::span<drives::Disk> disks) const;

 private:
  mutable std::mutex m_mutex;
  std::set<std::string> m_keys;
};

}  // namespace kel::jobs
