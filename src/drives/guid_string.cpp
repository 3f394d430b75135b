#include "drives/guid_string.h"

#include <cstdio>

#include "drives/bytes.h"

namespace kel::drives {

std::string guidString(std::span<const std::byte> bytes) {
  if (bytes.size() < 16) return {};
  const auto byte = [&bytes](std::size_t index) {
    return static_cast<unsigned>(std::to_integer<std::uint8_t>(bytes[index]));
  };
  char text[37];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned>(le32(bytes, 0)), static_cast<unsigned>(le16(bytes, 4)),
                static_cast<unsigned>(le16(bytes, 6)), byte(8), byte(9), byte(10), byte(11),
                byte(12), byte(13), byte(14), byte(15));
  return text;
}

}  // namespace kel::drives
