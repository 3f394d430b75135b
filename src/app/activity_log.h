#pragma once
// The activity log: one CSV row for each finished read test, erase and
// fake-capacity check, in "ssd-test-log.csv" in the data folder, readable by
// any spreadsheet. It only grows; the program never trims or rotates it.

#include <array>
#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "app/rfc3339.h"
#include "drives/disk.h"

namespace kel::app {

// One row, a text per column in the header's order; empty where a writer has
// no value.
struct ActivityRow {
  std::string tested;          // "Tested": when the work finished, local time
  std::string verdict;         // "Verdict"
  std::string model;           // "Model"
  std::string serial;          // "Serial"
  std::string capacityGB;      // "Capacity GB"
  std::string busType;         // "Interface"
  std::string media;           // "Media"
  std::string health;          // "Health"
  std::string lifeUsed;        // "Life used %"
  std::string powerOnHours;    // "Power-on hours"
  std::string seqReadMBps;     // "Seq read MB/s"
  std::string randomIOPS;      // "Random 4K IOPS"
  std::string scan;            // "Scan"
  std::string coverage;        // "Coverage %"
  std::string readErrors;      // "Read errors"
  std::string firmware;        // "Firmware"
  std::string brand;           // "Brand"
  std::string controller;      // "Controller"
  std::string link;            // "Link"
  std::string smart;           // "SMART"
  std::string partitionTable;  // "Partition table"
  std::string dockChip;        // "Dock chip"
  std::string dockProtocol;    // "Dock protocol"
};

// The header row, in column order.
inline constexpr std::array<std::string_view, 23> kLogColumns = {
    "Tested", "Verdict",    "Model",           "Serial",         "Capacity GB",   "Interface",
    "Media",  "Health",     "Life used %",     "Power-on hours", "Seq read MB/s", "Random 4K IOPS",
    "Scan",   "Coverage %", "Read errors",     "Firmware",       "Brand",         "Controller",
    "Link",   "SMART",      "Partition table", "Dock chip",      "Dock protocol"};

// "2026-03-05 14:07": date, a space, hours (24-hour) and minutes, all fields
// two digits but the four-digit year.
std::string logTime(const LocalTime& time);

// A row with the columns every writer fills alike: Tested (`finished` in local
// time), Model, Serial, Capacity GB (the size in 10^9 bytes, rounded to a
// whole number), Interface (the bus type), Firmware and Brand.
ActivityRow driveRow(const drives::Disk& disk, std::chrono::system_clock::time_point finished);

// One CSV line ended by a single line feed. A field is quoted (inner double
// quotes doubled) only when it holds a comma, a double quote or a line break,
// or begins with white space.
std::string csvLine(std::span<const std::string_view> fields);

// Appends `row` to "ssd-test-log.csv" in `dataFolder`, after the header row
// when the file is new. Each call opens, writes once and closes the file, so
// rows from several workers do not interleave; a file that cannot be opened
// or written loses the row without a message, and the job it records is
// unaffected.
void appendLogRow(const std::filesystem::path& dataFolder, const ActivityRow& row);

}  // namespace kel::app
