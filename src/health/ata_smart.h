#pragma once
// ATA S.M.A.R.T.: the attribute table of SMART READ DATA with the thresholds
// of SMART READ THRESHOLDS, and the verdict drawn from it. Pure functions of
// the answer bytes; fetching them is the device layer's job.

#include <cstddef>
#include <span>
#include <vector>

#include "health/smart_info.h"

namespace kel::health {

// Reads the 30 attribute entries of a SMART READ DATA answer, each with its
// threshold from the SMART READ THRESHOLDS answer (0 when that answer is
// shorter than its table or lists no threshold for the id), named and flagged.
// Returns the attributes ascending by id; empty when `data` is shorter than
// its table (362 bytes). Accepts any bytes.
std::vector<SmartAttr> parseATASmart(std::span<const std::byte> data,
                                     std::span<const std::byte> thresholds);

// Judges `info.attrs` together with the drive's own verdict from SMART RETURN
// STATUS (`thresholdExceeded`), replacing `status` and `reasons`. Attributes
// that cannot be real (all health values 0) make the record INVALID and not
// available, with `error` set.
void judgeATA(SmartInfo& info, bool thresholdExceeded);

}  // namespace kel::health
