#pragma once
// Identifiers that Windows makes up once and keeps (instance ID suffixes,
// volume GUIDs), derived from the drive so that they stay the same from one
// run of the lab to the next.

#include <cstdint>
#include <string>
#include <string_view>

namespace kel::lab {

// FNV-1a over the text: stable across runs and platforms.
std::uint64_t stableHash(std::string_view text);

// "\\?\Volume{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}\" for one partition of a
// drive known by `driveKey` (its serial, or its number when it has none).
std::string volumeName(std::string_view driveKey, int partNumber);

}  // namespace kel::lab
