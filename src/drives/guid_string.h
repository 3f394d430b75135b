#pragma once
// GUIDs as partition tables store them, written as text.

#include <cstddef>
#include <span>
#include <string>

namespace kel::drives {

// The 16 bytes of a GUID in the mixed-endian order of GPT headers and entries
// (the first three groups little-endian, the last eight bytes in order), as
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in upper case. Empty when fewer than
// 16 bytes are given; bytes past the 16th are not read.
std::string guidString(std::span<const std::byte> bytes);

}  // namespace kel::drives
