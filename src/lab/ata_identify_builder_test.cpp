// Composed IDENTIFY DEVICE data read back by an independent decoder: hdparm
// (package hdparm, installed by scripts/setup.sh) decodes identify data given
// as 256 hexadecimal words on standard input.

#include "lab/ata_identify_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "testing/temp_folder.h"

namespace kel::lab {
namespace {

// Returns the first of three fixed paths that exists, or an empty string when none does; the first
// test asserts on that before decoding anything.
std::string hdparmProgram() {
  for (const char* path : {"/usr/sbin/hdparm", "/sbin/hdparm", "/usr/bin/hdparm"}) {
    if (std::filesystem::exists(path)) return path;
  }
  return {};
}

// hdparm's decode of `identify`, given in the form /proc/ide/.../identify
// prints: eight 4-digit words per line.
std::string hdparmDecode(const Block& identify) {
  testing::TempFolder folder;
  const auto dump = folder.path() / "identify.txt";
  {
    // The inner scope closes the stream, flushing the dump to disk before hdparm reads it.
    std::ofstream out(dump);
    for (std::size_t word = 0; word < 256; ++word) {
      char text[8];
      // Each word is little-endian: the low byte is at 2*word and the high byte at 2*word+1. So
      // bytes 0x40, 0x00 print as "0040", with a space after each word and a newline after every
      // eighth.
      std::snprintf(text, sizeof text, "%04x",
                    std::to_integer<unsigned>(identify[2 * word]) |
                        std::to_integer<unsigned>(identify[2 * word + 1]) << 8);
      out << text << (word % 8 == 7 ? "\n" : " ");
    }
  }
  // popen runs the command through a shell, and that shell redirects the dump file onto hdparm's
  // standard input.
  const std::string command = hdparmProgram() + " --Istdin < " + dump.string();
  std::string decoded;
  // If popen fails, decoded stays empty and every expected line then fails its EXPECT with the
  // empty decode shown.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> chunk;
    // fread returns zero at end of output or on error, which ends the loop.
    while (const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), pipe))
      decoded.append(chunk.data(), read);
    // pclose also waits for hdparm to exit; its exit status is not checked, only the text.
    pclose(pipe);
  }
  return decoded;
}

TEST(LabAtaIdentify, ReadsBackThroughHdparm) {
  ASSERT_FALSE(hdparmProgram().empty()) << "hdparm is missing: run scripts/setup.sh";
  struct Case {
    const char* name;
    AtaIdentity identity;
    std::vector<std::string> lines;  // as hdparm prints them
    std::vector<std::string> absent;
  };
  // In the first case 3907029168 sectors exceed 0x0FFFFFFF, so the 28-bit count reads 268435455
  // while LBA48 gives the full number. A 4096/512 ratio of 8 sets exponent 3 in word 106, and
  // sataGen 3 sets bits 4 through 10 of word 80. The third case's 240121728 fits in 28 bits, so
  // both counts match. The absent lists check what the identity leaves out: no TRIM, no WWN, lower
  // generations.
  const Case cases[] = {
      {"hard drive, Advanced Format, SATA 3, WWN",
       {.model = "ST2000DM008-2FR102",
        .serial = "ZFL3K8RB",
        .firmware = "0001",
        .sectors = 3907029168,
        .logicalSector = 512,
        .physicalSector = 4096,
        .rpm = 7200,
        .sataGen = 3,
        .wwn = 0x5000C500B3F2A1D4,
        .formFactor = 2},
       {"Model Number:       ST2000DM008-2FR102", "Serial Number:      ZFL3K8RB",
        "Firmware Revision:  0001", "LBA    user addressable sectors:   268435455",
        "LBA48  user addressable sectors:  3907029168",
        "Logical  Sector size:                   512 bytes",
        "Physical Sector size:                  4096 bytes", "Form Factor: 3.5 inch",
        "Nominal Media Rotation Rate: 7200", "*\tGen3 signaling speed (6.0Gb/s)",
        "*\tSMART feature set", "*\t48-bit Address feature set", "Supported: 10 9 8 7 6 5",
        "Logical Unit WWN Device Identifier: 5000c500b3f2a1d4", "IEEE OUI\t: 000c50",
        "Checksum: correct"},
       {"TRIM"}},
      {"SSD with 4 KiB logical sectors, SATA 2, TRIM",
       {.model = "CT500MX500SSD1",
        .serial = "2134E5A1B2C3",
        .firmware = "M3CR046",
        .sectors = 122096646,
        .logicalSector = 4096,
        .physicalSector = 4096,
        .rpm = 0,
        .sataGen = 2,
        .trim = true,
        .formFactor = 3},
       {"Model Number:       CT500MX500SSD1", "Serial Number:      2134E5A1B2C3",
        "Firmware Revision:  M3CR046", "LBA48  user addressable sectors:   122096646",
        "Logical  Sector size:                  4096 bytes", "Form Factor: 2.5 inch",
        "Nominal Media Rotation Rate: Solid State Device", "*\tGen2 signaling speed (3.0Gb/s)",
        "Used: ATA-8-ACS revision 3f", "*\tData Set Management TRIM supported",
        "*\tDeterministic read ZEROs after TRIM", "Checksum: correct"},
       {"Gen3 signaling", "World wide name"}},
      {"small old drive within 28-bit addresses, SATA 1",
       {.model = "Maxtor 6Y120M0",
        .serial = "Y3NJWLDE",
        .firmware = "YAR51EW0",
        .sectors = 240121728,
        .rpm = 7200,
        .sataGen = 1,
        .formFactor = 2},
       {"Model Number:       Maxtor 6Y120M0", "LBA    user addressable sectors:   240121728",
        "LBA48  user addressable sectors:   240121728", "*\tGen1 signaling speed (1.5Gb/s)",
        "Used: ATA/ATAPI-7 published, ANSI INCITS 397-2005", "Checksum: correct"},
       {"Gen2 signaling"}},
  };
  // SCOPED_TRACE tags every failure with the case name. ASSERT_EQ stops the test before hdparm
  // sees a block of the wrong size.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Block identify = buildAtaIdentify(c.identity);
    ASSERT_EQ(identify.size(), 512u);
    const std::string decoded = hdparmDecode(identify);
    for (const auto& line : c.lines)
      EXPECT_NE(decoded.find(line), std::string::npos) << line << "\n" << decoded;
    for (const auto& text : c.absent) EXPECT_EQ(decoded.find(text), std::string::npos) << text;
  }
}

// Zeroing words 82-87 and 49 must survive into the block, and the whole block must still sum to 0
// modulo 256, because the checksum is computed after the overrides.
TEST(LabAtaIdentify, WordsGivenAsTheyAreOverrideTheComposedOnes) {
  const AtaIdentity plain{.model = "X", .serial = "1", .firmware = "1", .sectors = 1000000};
  AtaIdentity synthetic = plain;
  // What some bridges invent: no feature words and no LBA.
  for (int word = 82; word <= 87; ++word) synthetic.words[word] = 0;
  synthetic.words[49] = 0x0000;
  const Block block = buildAtaIdentify(synthetic);
  for (int word = 82; word <= 87; ++word) {
    EXPECT_EQ(block[2 * word], std::byte{0});
    EXPECT_EQ(block[2 * word + 1], std::byte{0});
  }
  unsigned sum = 0;
  for (const std::byte b : block) sum += std::to_integer<unsigned>(b);
  EXPECT_EQ(sum % 256, 0u) << "the checksum is made after the overrides";

  // Giving word 255 explicitly makes the builder skip both the 0xA5 signature and the checksum, so
  // hdparm finds no signature.
  AtaIdentity unsealed = plain;
  unsealed.words[255] = 0x0000;
  const std::string decoded = hdparmDecode(buildAtaIdentify(unsealed));
  EXPECT_NE(decoded.find("Integrity word not set"), std::string::npos) << decoded;
}

}  // namespace
}  // namespace kel::lab
