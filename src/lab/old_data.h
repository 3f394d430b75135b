#pragma once
// A previous owner's data on a used drive: bytes that look random, each fixed
// by its place in the drive's storage, so a read sees the same bytes at the
// same place every time and nowhere else.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kel::lab {

// XORs the old data of storage offsets `offset` onward into `bytes`. An image
// keeps what is written XOR the old data at its place, so the zeros of a
// sparse file read as the old data and a write reads back as it was; the same
// call does both, being its own inverse.
void xorOldData(std::uint64_t offset, std::span<std::byte> bytes);

}  // namespace kel::lab
