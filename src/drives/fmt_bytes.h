#pragma once

#include <cstdint>
#include <string>

namespace kel::drives {

// A byte count in decimal units: "1.50 TB", "500.1 GB", "64 MB".
std::string fmtBytes(std::int64_t bytes);

}  // namespace kel::drives
