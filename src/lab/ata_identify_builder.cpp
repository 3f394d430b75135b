#include "lab/ata_identify_builder.h"

#include <algorithm>
#include <bit>

#include "drives/bytes.h"
#include "lab/ata_checksum.h"
#include "lab/wire_layouts.h"

namespace kel::lab {

namespace {

// The largest count words 60-61 hold; bigger drives report it and give their
// size in words 100-103 (ACS-3, IDENTIFY DEVICE words 60-61).
constexpr std::uint64_t kMax28BitSectors = 0x0FFFFFFF;
// Words 1, 3, 6 and 54-58 of every drive above 8.4 GB: the CHS geometry ATA
// stopped using, kept at its maximum.
constexpr std::uint16_t kChsCylinders = 16383;
constexpr std::uint16_t kChsHeads = 16;
constexpr std::uint16_t kChsSectors = 63;

class Words {
 public:
  explicit Words(Block& block) : m_block(block) {}
  void set(int word, std::uint16_t value) {
    drives::putLe<std::uint16_t>(m_block, static_cast<std::size_t>(word) * 2, value);
  }
  void set32(int word, std::uint32_t value) {
    set(word, static_cast<std::uint16_t>(value & 0xFFFF));
    set(word + 1, static_cast<std::uint16_t>(value >> 16));
  }
  // An ATA string: space-padded, the two characters of each word swapped
  // (ACS-3, ATA string convention).
  void text(int firstWord, int words, std::string_view value) {
    for (int i = 0; i < words * 2; ++i) {
      const auto index = static_cast<std::size_t>(i);
      const char c = index < value.size() ? value[index] : ' ';
      m_block[static_cast<std::size_t>(firstWord) * 2 + (index ^ 1)] =
          static_cast<std::byte>(static_cast<unsigned char>(c));
    }
  }

 private:
  Block& m_block;
};

// Word 80: bit n set for each major version conforming to, ATA/ATAPI-4
// (bit 4) up to the newest one the drive claims.
std::uint16_t majorVersion(int sataGen) {
  const int newest = sataGen >= 3 ? 10 : sataGen == 2 ? 8 : 7;  // ACS-3, ATA8-ACS, ATA/ATAPI-7
  std::uint16_t bits = 0;
  for (int bit = 4; bit <= newest; ++bit) bits |= static_cast<std::uint16_t>(1u << bit);
  return bits;
}

// Word 81: the revision of that standard (ACS-3, minor version numbers): ACS-3 revision 5,
// ATA8-ACS revision 3f, ATA/ATAPI-7 as published.
std::uint16_t minorVersion(int sataGen) {
  return sataGen >= 3 ? 0x006D : sataGen == 2 ? 0x0042 : 0x001D;
}

// Word 222: serial transport (bits 15-12 = 1) and the SATA revisions up to
// the one of the drive's generation: 3.2, 2.6 or 1.0a.
std::uint16_t transportVersion(int sataGen) {
  return sataGen >= 3 ? 0x10FF : sataGen == 2 ? 0x101F : 0x1003;
}

}  // namespace

Block buildAtaIdentify(const AtaIdentity& identity) {
  Block block(wire::kAtaSectorSize);
  Words word(block);
  const int gen = std::clamp(identity.sataGen, 1, 3);

  word.set(0, 0x0040);  // ATA device, fixed
  word.set(1, kChsCylinders);
  word.set(2, 0xC837);  // specific configuration: identify complete, no SET FEATURES needed
  word.set(3, kChsHeads);
  word.set(6, kChsSectors);
  word.text(10, 10, identity.serial);
  word.text(23, 4, identity.firmware);
  word.text(27, 20, identity.model);
  word.set(47, 0x8010);  // READ/WRITE MULTIPLE up to 16 sectors
  word.set(48, 0x4000);
  word.set(49, 0x2F00);  // standby timer, IORDY, LBA, DMA
  word.set(50, 0x4000);
  word.set(53, 0x0007);  // words 54-58, 64-70 and 88 are valid
  word.set(54, kChsCylinders);
  word.set(55, kChsHeads);
  word.set(56, kChsSectors);
  word.set32(57, std::uint32_t{kChsCylinders} * kChsHeads * kChsSectors);
  word.set(59, 0x0110);  // 16 sectors per READ/WRITE MULTIPLE
  word.set32(60, static_cast<std::uint32_t>(std::min(identity.sectors, kMax28BitSectors)));
  word.set(63, 0x0007);                                             // multiword DMA 0-2
  word.set(64, 0x0003);                                             // PIO 3 and 4
  for (int cycle = 65; cycle <= 68; ++cycle) word.set(cycle, 120);  // nanoseconds
  // Deterministic zeros after TRIM: what SATA SSDs with TRIM report.
  word.set(69, identity.trim ? 0x4020 : 0x0000);
  word.set(75, 0x001F);  // queue depth 32
  const auto generations = static_cast<std::uint16_t>(((1u << gen) - 1) << 1);
  word.set(76, static_cast<std::uint16_t>(generations | 0x0700));  // + NCQ, HIPM, Phy events
  word.set(77, static_cast<std::uint16_t>(gen << 1));              // negotiated speed
  word.set(78, 0x0048);  // DIPM and software settings preservation supported
  word.set(79, 0x0040);  // software settings preservation enabled
  word.set(80, majorVersion(gen));
  word.set(81, minorVersion(gen));
  // SMART, power management, write cache, look-ahead, READ/WRITE BUFFER, NOP.
  word.set(82, 0x7069);
  word.set(83, 0x7400);  // bits 15-14 = 01, FLUSH CACHE (EXT), 48-bit addresses
  const std::uint16_t wwnBit = identity.wwn ? 0x0100 : 0x0000;
  // Bits 15-14 = 01, FUA, general purpose logging, SMART self-test and error log.
  word.set(84, static_cast<std::uint16_t>(0x4063 | wwnBit));
  word.set(85, 0x7069);
  word.set(86, 0xB400);  // words 119-120 valid, FLUSH CACHE (EXT), 48-bit addresses
  word.set(87, static_cast<std::uint16_t>(0x4063 | wwnBit));
  word.set(88, 0x407F);  // Ultra DMA 0-6, mode 6 selected
  word.set32(100, static_cast<std::uint32_t>(identity.sectors));
  word.set32(102, static_cast<std::uint32_t>(identity.sectors >> 32));
  if (identity.trim) word.set(105, 8);  // 512-byte blocks of ranges per DATA SET MANAGEMENT

  std::uint16_t sectorSizes = 0x4000;
  const std::uint32_t perPhysical = identity.physicalSector / std::max(identity.logicalSector, 1u);
  if (perPhysical > 1) {
    sectorSizes |= static_cast<std::uint16_t>(0x2000 | std::countr_zero(perPhysical));
  }
  if (identity.logicalSector > 512) {
    sectorSizes |= 0x1000;
    word.set32(117, identity.logicalSector / 2);  // in words
  }
  word.set(106, sectorSizes);
  if (identity.wwn) {
    for (int i = 0; i < 4; ++i) {
      word.set(108 + i, static_cast<std::uint16_t>(*identity.wwn >> (48 - 16 * i)));
    }
  }
  word.set(119, 0x4000);
  word.set(120, 0x4000);
  word.set(168, static_cast<std::uint16_t>(identity.formFactor & 0x000F));
  word.set(169, identity.trim ? 0x0001 : 0x0000);
  word.set(206, 0x0021);  // SCT command transport with data tables
  word.set(217, identity.rpm == 0 ? 0x0001 : static_cast<std::uint16_t>(identity.rpm));
  word.set(222, transportVersion(gen));

  for (const auto& [index, value] : identity.words) word.set(index, value);
  if (!identity.words.contains(255)) {
    block[510] = std::byte{0xA5};  // word 255: the integrity signature and the checksum
    putAtaChecksum(block);
  }
  return block;
}

}  // namespace kel::lab
