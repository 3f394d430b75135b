#pragma once
// Buffers for raw reads and writes. A drive opened without the system's cache
// moves data only to and from addresses that are multiples of its sector
// size; 4096 bytes covers every sector size in use.

#include <cstddef>
#include <memory>
#include <span>

namespace kel::drives {

inline constexpr std::size_t kBufferAlignment = 4096;

// An allocation and the window of it that raw I/O uses. Moving keeps the
// window valid, since the allocation itself does not move.
struct AlignedBuf {
  std::unique_ptr<std::byte[]> storage;
  std::span<std::byte> bytes;
};

// `size` zeroed bytes starting at the first 4096-byte boundary inside an
// allocation of size + 4096 bytes.
AlignedBuf alignedBuf(std::size_t size);

}  // namespace kel::drives
