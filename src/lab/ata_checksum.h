#pragma once
// ATA data structures of one sector (IDENTIFY DEVICE, SMART data and
// thresholds, SMART logs) end in a checksum byte chosen so that the 512 bytes
// sum to 0 modulo 256 (ACS-3: IDENTIFY DEVICE word 255, the SMART data structures).

#include <cstddef>
#include <span>

namespace kel::lab {

inline void putAtaChecksum(std::span<std::byte> sector) {
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < sector.size(); ++i) sum += std::to_integer<unsigned>(sector[i]);
  sector.back() = static_cast<std::byte>((256 - sum % 256) % 256);
}

}  // namespace kel::lab
