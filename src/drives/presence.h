#pragma once
// A cheap fingerprint of the attached drives, polled by the page to notice
// plugging and unplugging without disturbing running tests.

#include <string>

#include "platform/platform.h"

namespace kel::drives {

// "N:size" for every drive number 0..63 that opens, ascending, joined by ",".
// Each drive is opened without data access and asked only for its size; a
// failing size query counts as 0.
std::string presence(platform::Devices& devices);

}  // namespace kel::drives
