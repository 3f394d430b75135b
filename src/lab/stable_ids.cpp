/*
 * Builds volume GUID paths from 64-bit FNV-1a hashes of a drive's key and partition number.
 */
#include "lab/stable_ids.h"

#include <cstdio>

namespace kel::lab {

std::uint64_t stableHash(std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

std::string volumeName(std::string_view driveKey, int partNumber) {
  const std::string key = std::string(driveKey) + "#" + std::to_string(partNumber);
  const std::uint64_t high = stableHash(key);
  const std::uint64_t low = stableHash(key + "#volume");
  char text[64];
  // All 64 bits of the key's hash fill the first three groups, and the second hash fills the last
  // two, so the text is always 49 characters and fits in `text`. Example: key "ABC", part 2 hashes
  // "ABC#2" and "ABC#2#volume".
  std::snprintf(text, sizeof text, "\\\\?\\Volume{%08x-%04x-%04x-%04x-%012llx}\\",
                static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xFFFF),
                static_cast<unsigned>(high & 0xFFFF), static_cast<unsigned>(low >> 48),
                static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
  return text;
}

}  // namespace kel::lab
