#pragma once
// The read test's verdict for resale, from its measurements and the drive
// record captured when it started.

#include "drivetests/test_result.h"

namespace kel::drivetests {

// Sets `verdict` ("PASS", "WARN", "FAIL" or "INCOMPLETE") and appends to
// `reasons` and `advice` after the reasons already there. A cancelled test is
// INCOMPLETE with the one reason "Test was cancelled". Otherwise read errors
// (or a drive that was not read, -1) start at FAIL, none at PASS; the rules
// then run in a fixed order, and a failure is never softened by a later
// warning.
void judge(TestResult& result);

}  // namespace kel::drivetests
