/*
 * Turns activity rows into CSV lines and appends them to the log. csvLine quotes a field only when
 * needsQuotes finds a comma, double quote or line break, or a leading white space code point
 * decoded by firstCodePoint. fieldsOf lays a row out in header order for appendLogRow, while
 * driveRow and logTime fill the columns every writer shares.
 */
#include "app/activity_log.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace kel::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLogFile = "ssd-test-log.csv";

// The first character of `text` as a code point; 0 when there is none, when it
// is not well-formed UTF-8, or when it lies beyond U+FFFF, where Unicode has no
// white space.
char32_t firstCodePoint(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte picks the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three. A four-byte
  // lead such as 0xF0 or a stray 0xFF gives 0, so the field is treated as not starting with white
  // space.
  const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 0;
  if (length == 0 || text.size() < length) return 0;
  char32_t point = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
  for (std::size_t index = 1; index < length; ++index) {
    const auto next = static_cast<unsigned char>(text[index]);
    if (next >> 6 != 2) return 0;
    // For the bytes C2 A0: 0xC2 & 0x1F is 0x02, and 0x02 << 6 | (0xA0 & 0x3F) is 0xA0, the
    // no-break space.
    point = point << 6 | (next & 0x3F);
  }
  return point;
}

// Unicode's white space: a field that begins with one is quoted so that a
// spreadsheet does not trim it away.
bool isWhiteSpace(char32_t point) {
  // The ranges are inclusive; 0, meaning no code point, falls in none of them.
  constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x09, 0x0D},     {0x20, 0x20},     {0x85, 0x85},     {0xA0, 0xA0},     {0x1680, 0x1680},
      {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}};
  for (const auto& [first, last] : kRanges) {
    if (point >= first && point <= last) return true;
  }
  return false;
}

bool needsQuotes(std::string_view field) {
  return field.find_first_of(",\"\r\n") != std::string_view::npos ||
         isWhiteSpace(firstCodePoint(field));
}

// Must follow kLogColumns one for one; the views point into `row`, which must outlive the array.
std::array<std::string_view, kLogColumns.size()> fieldsOf(const ActivityRow& row) {
  return {row.tested,         row.verdict,    row.model,       row.serial,   row.capacityGB,
          row.busType,        row.media,      row.health,      row.lifeUsed, row.powerOnHours,
          row.seqReadMBps,    row.randomIOPS, row.scan,        row.coverage, row.readErrors,
          row.firmware,       row.brand,      row.controller,  row.link,     row.smart,
          row.partitionTable, row.dockChip,   row.dockProtocol};
}

}  // namespace

std::string logTime(const LocalTime& time) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", time.year,
                                   time.month, time.day, time.hour, time.minute);
  return std::string(text, static_cast<std::size_t>(length));
}

ActivityRow driveRow(const drives::Disk& disk, std::chrono::system_clock::time_point finished) {
  // llround takes halves away from zero: 499'500'000'000 bytes give 499.5, written as "500".
  return ActivityRow{
      .tested = logTime(localTime(finished)),
      .model = disk.model,
      .serial = disk.serial,
      .capacityGB = std::to_string(std::llround(static_cast<double>(disk.size) / 1e9)),
      .busType = disk.busType,
      .firmware = disk.firmware,
      .brand = disk.brand,
  };
}

std::string csvLine(std::span<const std::string_view> fields) {
  std::string line;
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (index > 0) line += ',';
    const std::string_view field = fields[index];
    if (!needsQuotes(field)) {
      line += field;
      continue;
    }
    line += '"';
    for (const char character : field) {
      // Inner quotes are doubled, so 3.5" drive becomes "3.5"" drive".
      if (character == '"') line += '"';
      line += character;
    }
    line += '"';
  }
  line += '\n';
  return line;
}

void appendLogRow(const fs::path& dataFolder, const ActivityRow& row) {
  const auto path = dataFolder / kLogFile;
  std::error_code ignored;
  // Checked before the open, which creates the file, so the header goes only into a file this call
  // creates.
  const bool existed = fs::exists(path, ignored);
  std::ofstream file(path, std::ios::app | std::ios::binary);
  if (!file) return;
  // Header and row leave in one write, and binary mode keeps each line end a single line feed.
  const std::string text =
      (existed ? std::string() : csvLine(kLogColumns)) + csvLine(fieldsOf(row));
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.flush();
  // Only a new file gets 0644; an existing file's permissions are left as they are.
  if (!existed) {
    using fs::perms;
    fs::permissions(path,
                    perms::owner_read | perms::owner_write | perms::group_read | perms::others_read,
                    ignored);
  }
}

}  // namespace kel::app
