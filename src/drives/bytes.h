#pragma once
// Little-endian fields of request and answer buffers, read and written by
// offset. A read outside the buffer yields 0, so a short answer from a device
// can never make a parser read past its end.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kel::drives {

template <class Unsigned>
Unsigned readLe(std::span<const std::byte> bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(Unsigned)) return 0;
  Unsigned value = 0;
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
    value |= static_cast<Unsigned>(std::to_integer<std::uint8_t>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

inline std::uint16_t le16(std::span<const std::byte> bytes, std::size_t offset) {
  return readLe<std::uint16_t>(bytes, offset);
}
inline std::uint32_t le32(std::span<const std::byte> bytes, std::size_t offset) {
  return readLe<std::uint32_t>(bytes, offset);
}
inline std::uint64_t le64(std::span<const std::byte> bytes, std::size_t offset) {
  return readLe<std::uint64_t>(bytes, offset);
}

// Writes `value` at `offset`; the caller sizes the buffer for its layout.
template <class Unsigned>
void putLe(std::span<std::byte> bytes, std::size_t offset, Unsigned value) {
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
    bytes[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
  }
}

}  // namespace kel::drives
