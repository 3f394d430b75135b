#include "drives/fmt_bytes.h"

#include <cstdio>

namespace kel::drives {

std::string fmtBytes(std::int64_t bytes) {
  char text[64];
  const double value = static_cast<double>(bytes);
  if (bytes >= 1'000'000'000'000) {
    std::snprintf(text, sizeof text, "%.2f TB", value / 1e12);
  } else if (bytes >= 1'000'000'000) {
    std::snprintf(text, sizeof text, "%.1f GB", value / 1e9);
  } else {
    std::snprintf(text, sizeof text, "%.0f MB", value / 1e6);
  }
  return text;
}

}  // namespace kel::drives
