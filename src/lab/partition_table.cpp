/*
 * Turns a drive's partition list into a script for sfdisk and runs sfdisk on the image file with
 * it. sfdiskScript first checks the partition style, the 512-byte sector size and the MBR
 * partition count. It then writes a header with a disk ID derived from the drive, and one line per
 * partition whose type codes are looked up in kTypes by Windows name. writePartitionTable skips
 * RAW drives, pipes the script to sfdisk, and prefixes any failure with the drive number.
 */
#include "lab/partition_table.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string_view>

#include "lab/child_process.h"
#include "lab/stable_ids.h"
#include "lab/storage_enums.h"

namespace kel::lab {

namespace {

// A Windows type name with its GPT type GUID and, where one exists, its MBR type byte.
struct PartitionType {
  std::string_view windowsName;
  std::string_view gptType;
  std::optional<unsigned> mbrType;  // none: no MBR form (the MSR lives on GPT only)
};

// Basic, IFS and both FAT32 names share this GUID, so on GPT they are indistinguishable. Only
// their MBR codes differ.
constexpr std::string_view kBasicData = "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7";

// Windows' partition type names and the type codes behind them.
constexpr std::array<PartitionType, 8> kTypes{{
    {"System", "C12A7328-F81F-11D2-BA4B-00A0C93EC93B", 0xEF},
    {"Reserved", "E3C9E316-0B5C-4DB8-817D-F92DF00215AE", std::nullopt},
    {"Basic", kBasicData, 0x07},
    {"Recovery", "DE94BBA4-06D1-4D40-A16A-BFD50179D6AC", 0x27},
    {"IFS", kBasicData, 0x07},
    {"FAT32 XINT13", kBasicData, 0x0C},
    {"FAT32", kBasicData, 0x0B},
    {"Unknown", "0FC63DAF-8483-4772-8E79-3D69D8477DE4", 0x83},
}};

// Exact, case-sensitive match on the Windows name. It returns null for an unknown name, which
// sfdiskScript reports as an error.
const PartitionType* typeNamed(std::string_view name) {
  for (const auto& type : kTypes) {
    if (type.windowsName == name) return &type;
  }
  return nullptr;
}

// Disk identifiers are stable per drive, as on a drive that is partitioned once.
std::string diskId(const DriveSpec& drive, bool gpt) {
  // The hash covers serial and number, so re-creating the same drive writes the same label-id,
  // while two drives with different numbers get different ones.
  const std::uint64_t hash =
      stableHash("disk-id#" + drive.serial + "#" + std::to_string(drive.number));
  char text[48];
  if (gpt) {
    // A GUID-shaped text cut from the 64-bit hash. The last group comes from hash * 31 masked to
    // 48 bits, so it does not repeat the first two groups.
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX",
                  static_cast<unsigned>(hash >> 32), static_cast<unsigned>((hash >> 16) & 0xFFFF),
                  static_cast<unsigned>(hash & 0xFFFF),
                  static_cast<unsigned>((hash >> 48) ^ 0x8000),
                  static_cast<unsigned long long>((hash * 31) & 0xFFFFFFFFFFFFULL));
  } else {
    // The MBR disk signature is the hash's low 32 bits, written as 0x-prefixed hex.
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(hash & 0xFFFFFFFF));
  }
  return text;
}

}  // namespace

Result<std::string> sfdiskScript(const DriveSpec& drive) {
  const bool gpt = drive.partitionStyle == kStyleGpt;
  // RAW never reaches here through writePartitionTable. Called directly, it is refused like any
  // other style.
  if (!gpt && drive.partitionStyle != kStyleMbr) {
    return Error{0,
                 "drive " + std::to_string(drive.number) + ": no partition table for this style"};
  }
  // sfdisk counts a plain file in 512-byte sectors and cannot be told otherwise.
  if (drive.logicalSector != 512) {
    return Error{0,
                 "drive " + std::to_string(drive.number) +
                     ": partitions on drives with 4096-byte logical sectors are not supported yet"};
  }
  // Only primary partitions are written; no extended or logical ones. A fifth MBR partition is
  // therefore refused.
  if (!gpt && drive.partitions.size() > 4) {
    return Error{
        0, "drive " + std::to_string(drive.number) + ": an MBR holds at most 4 partitions here"};
  }
  std::string script = std::string("label: ") + (gpt ? "gpt" : "dos") + "\nunit: sectors\n";
  script += "label-id: " + diskId(drive, gpt) + "\n";
  // Sector 34 is the first usable sector after the protective MBR, the GPT header and 32 sectors
  // of partition entries (128 entries of 128 bytes each).
  if (gpt) script += "first-lba: 34\n";
  for (const auto& part : drive.partitions) {
    const auto* type = typeNamed(part.type);
    const std::string which =
        "drive " + std::to_string(drive.number) + " partition " + std::to_string(part.partNumber);
    if (type == nullptr) return Error{0, which + ": unknown partition type \"" + part.type + "\""};
    if (!gpt && !type->mbrType)
      return Error{0, which + ": type \"" + part.type + "\" exists on GPT only"};
    // Byte values are converted to sectors with truncating division. For example, offset 1048576
    // becomes start=2048, and an unaligned value rounds down.
    script +=
        "start=" + std::to_string(part.offset / 512) + ", size=" + std::to_string(part.size / 512);
    if (gpt) {
      script += ", type=" + std::string(type->gptType);
      std::string name = part.label;
      std::erase(name, '"');  // sfdisk has no way to quote one
      if (!name.empty()) script += ", name=\"" + name + "\"";
    } else {
      char code[8];
      // The MBR type is written as lowercase hex without a prefix. For example, 0x0C becomes "c",
      // the form sfdisk's JSON also reports.
      std::snprintf(code, sizeof code, "%x", *type->mbrType);
      script += std::string(", type=") + code;
      // The bootable flag exists only in MBR entries; on GPT, isActive is ignored.
      if (part.isActive) script += ", bootable";
    }
    script += "\n";
  }
  return script;
}

Result<void> writePartitionTable(const std::filesystem::path& image, const DriveSpec& drive) {
  // A RAW drive's image is left as it is, and the call succeeds.
  if (drive.partitionStyle == kStyleRaw) return {};
  auto script = sfdiskScript(drive);
  if (!script) return script.error();
  auto run =
      runTool({"sfdisk", "--no-reread", "--no-tell-kernel", "--quiet", image.string()}, *script);
  // This distinguishes sfdisk not starting at all from sfdisk running and exiting non-zero. Only
  // the second case includes sfdisk's own output.
  if (!run) return Error{0, "drive " + std::to_string(drive.number) + ": " + run.error().message};
  if (run->exitCode != 0) {
    return Error{0, "drive " + std::to_string(drive.number) +
                        ": sfdisk could not write the partition table: " + run->output};
  }
  return {};
}

}  // namespace kel::lab
