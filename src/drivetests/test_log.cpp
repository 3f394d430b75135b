/*
 * Turns a finished TestResult into one activity-log row and appends it. The row starts from
 * app::driveRow's columns for the disk and the finish time. testLogRow then fills the test's own
 * columns as text: missing numbers become empty, speeds are rounded to whole numbers and coverage
 * keeps two decimals.
 */
#include "drivetests/test_log.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace kel::drivetests {
namespace {

std::string wholeOrEmpty(const std::optional<std::int64_t>& value) {
  return value ? std::to_string(*value) : std::string();
}

// llround rounds halves away from zero, so 123.5 becomes "124".
std::string rounded(double value) { return std::to_string(std::llround(value)); }

std::string twoDecimals(double value) {
  char text[64];
  // Rounds to two places, so 99.999 prints "100.00".
  const int length = std::snprintf(text, sizeof text, "%.2f", value);
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace

app::ActivityRow testLogRow(const TestResult& result) {
  const drives::Disk& disk = result.disk;
  app::ActivityRow row = app::driveRow(disk, result.finished);
  row.verdict = result.verdict;
  row.media = disk.mediaType;
  row.health = disk.health;
  row.lifeUsed = wholeOrEmpty(disk.wear);
  row.powerOnHours = wholeOrEmpty(disk.powerOnHours);
  row.seqReadMBps = rounded(result.seqMBps);
  row.randomIOPS = rounded(result.randIOPS);
  row.scan = result.mode;
  row.coverage = twoDecimals(result.coverage);
  row.readErrors = std::to_string(result.readErrors);
  row.controller = disk.controller;
  row.link = disk.link;
  // "n/a" both when the record has no SMART and when it has one marked unavailable.
  row.smart = disk.smart && disk.smart->available ? disk.smart->status : "n/a";
  row.partitionTable = disk.layoutStatus;
  return row;
}

void appendTestLog(const std::filesystem::path& dataFolder, const TestResult& result) {
  app::appendLogRow(dataFolder, testLogRow(result));
}

}  // namespace kel::drivetests
