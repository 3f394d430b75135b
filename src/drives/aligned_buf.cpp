/*
 * Carves an aligned window for raw I/O out of an allocation 4096 bytes larger than asked.
 */
#include "drives/aligned_buf.h"

#include <cstdint>

namespace kel::drives {

AlignedBuf alignedBuf(std::size_t size) {
  auto storage = std::make_unique<std::byte[]>(size + kBufferAlignment);
  const auto address = reinterpret_cast<std::uintptr_t>(storage.get());
  // The outer % keeps skip at 0, not 4096, when the address is already aligned.
  const std::size_t skip = (kBufferAlignment - address % kBufferAlignment) % kBufferAlignment;
  const std::span<std::byte> bytes(storage.get() + skip, size);
  return AlignedBuf{.storage = std::move(storage), .bytes = bytes};
}

}  // namespace kel::drives
