#pragma once
// Tidying of the drive records as the drive-list script delivers them.

#include <map>
#include <string>
#include <string_view>

#include "drives/disk.h"

namespace kel::drives {

using EnumTable = std::map<std::string, std::string, std::less<>>;

// Windows' storage enumerations by their numeric value.
const EnumTable& mediaTypeNames();
const EnumTable& busTypeNames();
const EnumTable& healthNames();
const EnumTable& partitionStyleNames();

// The table's name for the trimmed text; the trimmed text itself when it is not
// a key (the script normally delivers names already); "Unknown" when empty.
std::string mapEnum(std::string_view text, const EnumTable& table);

// Tidies one record in place: Windows' own texts kept, names trimmed, trailing
// dots of the serial removed, enumerations named, sector size never below 1.
void normalize(Disk& disk);

// Leading and trailing white space removed.
std::string trim(std::string_view text);

}  // namespace kel::drives
