/*
 * Holds the code-to-name tables and the normalisation applied to each record parseDriveList
 * builds. The tables are keyed by numeric codes written as text. mapEnum looks a code up in one of
 * them and lets any unlisted text through. normalize uses that lookup for four fields, trims the
 * text fields, and fills in defaults.
 */
#include "drives/normalize.h"

namespace kel::drives {

const EnumTable& mediaTypeNames() {
  static const EnumTable table{{"0", "Unspecified"}, {"3", "HDD"}, {"4", "SSD"}, {"5", "SCM"}};
  return table;
}

const EnumTable& busTypeNames() {
  static const EnumTable table{
      {"0", "Unknown"},  {"1", "SCSI"},    {"2", "ATAPI"},         {"3", "ATA"},
      {"4", "1394"},     {"5", "SSA"},     {"6", "Fibre Channel"}, {"7", "USB"},
      {"8", "RAID"},     {"9", "iSCSI"},   {"10", "SAS"},          {"11", "SATA"},
      {"12", "SD"},      {"13", "MMC"},    {"14", "Virtual"},      {"15", "File Backed Virtual"},
      {"16", "Storage Spaces"}, {"17", "NVMe"}, {"18", "SCM"},     {"19", "UFS"}};
  return table;
}

const EnumTable& healthNames() {
  static const EnumTable table{
      {"0", "Healthy"}, {"1", "Warning"}, {"2", "Unhealthy"}, {"5", "Unknown"}};
  return table;
}

const EnumTable& partitionStyleNames() {
  static const EnumTable table{{"0", "RAW"}, {"1", "MBR"}, {"2", "GPT"}};
  return table;
}

std::string trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kSpace);
  // Text made only of the characters in kSpace, or empty text, gives an empty string.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

std::string mapEnum(std::string_view text, const EnumTable& table) {
  const std::string key = trim(text);
  if (const auto found = table.find(key); found != table.end()) return found->second;
  // An empty or all-blank value reads as "Unknown". Any other key that is not in the table, such
  // as "NVMe", is kept as given.
  if (key.empty()) return "Unknown";
  return key;
}

void normalize(Disk& disk) {
  // The winSerial and winModel copies are taken before dot stripping and are only set if empty, so
  // a value already present is not overwritten.
  if (disk.winSerial.empty()) disk.winSerial = trim(disk.serial);
  if (disk.winModel.empty()) disk.winModel = trim(disk.model);

  disk.model = trim(disk.model);
  // Dots first, then spaces: a serial ending in dots and spaces keeps its dots.
  const auto lastKept = disk.serial.find_last_not_of('.');
  // A serial made only of dots gives npos and becomes empty. For "AB. ." the last non-dot is the
  // space at index 3, so the substring is "AB. " and trimming leaves "AB.".
  disk.serial = trim(lastKept == std::string::npos ? std::string_view{}
                                                   : std::string_view(disk.serial).substr(0, lastKept + 1));
  disk.firmware = trim(disk.firmware);

  disk.mediaType = mapEnum(disk.mediaType, mediaTypeNames());
  disk.busType = mapEnum(disk.busType, busTypeNames());
  disk.health = mapEnum(disk.health, healthNames());
  disk.partitionStyle = mapEnum(disk.partitionStyle, partitionStyleNames());
  // Both an empty style and an unrecognised "Unknown" end up as "RAW".
  if (disk.partitionStyle == "Unknown") disk.partitionStyle = "RAW";

  // Zero or negative sector sizes fall back to 512.
  if (disk.logicalSector < 1) disk.logicalSector = 512;
}

}  // namespace kel::drives
