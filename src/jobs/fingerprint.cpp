/*
 * Builds a drive's fingerprint by joining its number, serial, size and model with "|", and
 * compares a carried fingerprint with the listed record's by exact string equality, answering with
 * a refresh sentence when they differ.
 */
#include "jobs/fingerprint.h"

#include "drives/fmt_bytes.h"

namespace kel::jobs {

std::string fingerprint(const drives::Disk& disk) {
  return std::to_string(disk.number) + "|" + disk.serial + "|" + std::to_string(disk.size) + "|" +
         disk.model;
}

Result<void> checkFingerprint(const std::string& fp, const drives::Disk& listed) {
  if (fp == fingerprint(listed)) return {};
  return Error{0, "The drive list changed since this screen was drawn (Windows disk " +
                      std::to_string(listed.number) + " is now " + listed.model + ", " +
                      drives::fmtBytes(listed.size) + "). Refresh and check you have the right drive."};
}

}  // namespace kel::jobs
