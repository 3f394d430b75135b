#pragma once
// The read test's row of the activity log.

#include <filesystem>

#include "app/activity_log.h"
#include "drivetests/test_result.h"

namespace kel::drivetests {

// The row of a finished read test: the drive's columns, its verdict, speed
// figures, scan, coverage and read errors.
app::ActivityRow testLogRow(const TestResult& result);

// Appends testLogRow(result) to the activity log in `dataFolder`.
void appendTestLog(const std::filesystem::path& dataFolder, const TestResult& result);

}  // namespace kel::drivetests
