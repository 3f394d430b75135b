#pragma once
// The code a user types to confirm an action that changes a drive: the last
// characters of the serial number printed on the drive.

#include <string>
#include <string_view>

#include "drives/disk.h"

namespace kel::jobs {

// The last four letters and digits of the serial, upper-cased, everything else
// dropped ("s/n: 12-ab 9z" gives "AB9Z"); "ERASE" when fewer than four remain.
std::string eraseConfirmCode(const drives::Disk& disk);

// Whether `typed` is `code` once white space around it is trimmed and letter
// case is ignored. Codes are upper case, so this is also "trimmed, upper-cased,
// then exact".
bool confirmCodeMatches(std::string_view typed, std::string_view code);

}  // namespace kel::jobs
