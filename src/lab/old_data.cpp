#include "lab/old_data.h"

#include <bit>
#include <cstring>

namespace kel::lab {

namespace {

// splitmix64's finaliser: consecutive word numbers give unrelated words, at a
// few cycles per 8 bytes, so a whole drive's reads pay little for it.
std::uint64_t wordAt(std::uint64_t index) {
  std::uint64_t z = index * 0x9E3779B97F4A7C15ULL + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Byte k of a word lies at storage offset 8 * index + k on every host.
std::uint64_t inMemoryOrder(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) return word;
  return __builtin_bswap64(word);
}

std::byte byteAt(std::uint64_t offset) {
  return static_cast<std::byte>(wordAt(offset / 8) >> (8 * (offset % 8)));
}

}  // namespace

void xorOldData(std::uint64_t offset, std::span<std::byte> bytes) {
  std::size_t done = 0;
  for (; done < bytes.size() && (offset + done) % 8 != 0; ++done)
    bytes[done] ^= byteAt(offset + done);
  for (; done + 8 <= bytes.size(); done += 8) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes.data() + done, 8);
    value ^= inMemoryOrder(wordAt((offset + done) / 8));
    std::memcpy(bytes.data() + done, &value, 8);
  }
  for (; done < bytes.size(); ++done) bytes[done] ^= byteAt(offset + done);
}

}  // namespace kel::lab
