#include "drives/identify.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "drives/bytes.h"
#include "drives/normalize.h"

namespace kel::drives {
namespace {

// ACS IDENTIFY DEVICE data, word numbers (a word n is bytes 2n and 2n+1).
constexpr std::size_t kWordGeneralConfiguration = 0;  // bit 15 set: ATAPI device
constexpr std::size_t kWordSerial = 10;               // 10 words
constexpr std::size_t kWordFirmware = 23;             // 4 words
constexpr std::size_t kWordModel = 27;                // 20 words
constexpr std::size_t kWordCapabilities = 49;         // bit 9: LBA supported
constexpr std::size_t kWordLbaCapacity = 60;          // 2 words
constexpr std::size_t kWordSataCapabilities = 76;
constexpr std::size_t kWordSataCurrentSpeed = 77;
constexpr std::size_t kWordSataFeatures = 78;
constexpr std::size_t kWordMajorVersion = 80;
constexpr std::size_t kWordMinorVersion = 81;
constexpr std::size_t kWordCommandSet1 = 82;
constexpr std::size_t kWordCommandSet2 = 83;
constexpr std::size_t kWordCommandSetDefault = 87;  // last of the feature words
constexpr std::size_t kWordLba48Capacity = 100;     // 4 words
constexpr std::size_t kWordWorldWideName = 108;     // 4 words
constexpr std::size_t kWordFormFactor = 168;
constexpr std::size_t kWordDataSetManagement = 169;
constexpr std::size_t kWordRotationRate = 217;

// NVMe Identify Controller data structure (CNS 01h), byte offsets.
constexpr std::size_t kNvmeVid = 0;
constexpr std::size_t kNvmeSsvid = 2;
constexpr std::size_t kNvmeSerial = 4;     // 20 bytes
constexpr std::size_t kNvmeModel = 24;     // 40 bytes
constexpr std::size_t kNvmeFirmware = 64;  // 8 bytes
constexpr std::size_t kNvmeIeeeOui = 73;   // 3 bytes
constexpr std::size_t kNvmeVersion = 80;
constexpr std::size_t kNvmeOacs = 256;
constexpr std::size_t kNvmeApsta = 265;
constexpr std::size_t kNvmeHctma = 322;
constexpr std::size_t kNvmeSanicap = 328;
constexpr std::size_t kNvmeOncs = 520;
constexpr std::size_t kNvmeVwc = 525;

constexpr std::uint16_t kBlankWord = 0xFFFF;

// A word that is all zeros or all ones carries no information: old drives
// leave unused words at 0 and some bridges fill them with 1s.
bool informative(std::uint16_t word) { return word != 0 && word != kBlankWord; }

bool bit(std::uint32_t value, int number) { return (value >> number) & 1; }

// Words 82 to 84 and 85 to 87 are defined only when bits 15 and 14 read 01.
bool featureWordValid(std::uint16_t word) { return (word >> 14) == 1; }

class IdentifyWords {
 public:
  explicit IdentifyWords(std::span<const std::byte> bytes) : m_bytes(bytes) {}
  std::uint16_t operator()(std::size_t number) const { return le16(m_bytes, 2 * number); }
  std::uint32_t pair(std::size_t first) const { return le32(m_bytes, 2 * first); }
  std::uint64_t quad(std::size_t first) const { return le64(m_bytes, 2 * first); }
  std::string text(std::size_t first, std::size_t count) const {
    if (2 * first >= m_bytes.size()) return {};
    return ataString(m_bytes.subspan(2 * first, std::min(2 * count, m_bytes.size() - 2 * first)));
  }

 private:
  std::span<const std::byte> m_bytes;
};

struct Utf8Character {
  char32_t code;
  std::size_t length;
};

// The character at the front of `text`; a byte that does not begin a
// well-formed UTF-8 sequence stands for itself.
Utf8Character frontCharacter(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  const Utf8Character single{lead, 1};
  if (length <= 1 || text.size() < length) return single;
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return single;
    code = (code << 6) | (next & 0x3F);
  }
  constexpr std::array<char32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (code < kSmallest[length] || surrogate || code > 0x10FFFF) return single;
  return {code, length};
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

bool removedFromNames(char32_t code) { return code <= 31 || (code >= 127 && code <= 159) || code == 0xFFFD; }

bool printableAscii(std::string_view text) {
  for (const char c : text) {
    if (c < 32 || c > 126) return false;
  }
  return true;
}

std::string ataFormFactor(std::uint16_t word) {
  // ACS nominal form factor, word 168 bits 3 to 0.
  static constexpr std::array<const char*, 10> kNames{"",       "5.25\"", "3.5\"", "2.5\"",    "1.8\"",
                                                      "<1.8\"", "mSATA",  "M.2",   "MicroSSD", "CFast"};
  const std::size_t code = word & 0xF;
  return code < kNames.size() ? kNames[code] : "";
}

// Major versions: the bit of word 80 that announces each.
const std::map<int, std::string_view>& ataMajorNames() {
  static const std::map<int, std::string_view> names{
      {4, "ATA/ATAPI-4"}, {5, "ATA/ATAPI-5"}, {6, "ATA/ATAPI-6"}, {7, "ATA/ATAPI-7"}, {8, "ATA8-ACS"},
      {9, "ACS-2"},       {10, "ACS-3"},      {11, "ACS-4"},      {12, "ACS-5"}};
  return names;
}

// Minor version codes of word 81.
const std::map<std::uint16_t, std::string_view>& ataMinorNames() {
  static const std::map<std::uint16_t, std::string_view> names{
      {0x0013, "ATA/ATAPI-5 T13 1321D revision 3"},
      {0x0015, "ATA/ATAPI-5 T13 1321D revision 1"},
      {0x001C, "ATA/ATAPI-4 published"},
      {0x001D, "ATA/ATAPI-7 published"},
      {0x001E, "ATA/ATAPI-7 T13 1532D revision 0"},
      {0x001F, "ACS-3 R3b"},
      {0x0021, "ATA/ATAPI-7 T13 1532D revision 4a"},
      {0x0022, "ATA/ATAPI-6 published"},
      {0x0027, "ATA8-ACS R3c"},
      {0x0028, "ATA8-ACS R6"},
      {0x0029, "ATA8-ACS R4"},
      {0x0031, "ACS-2 R2"},
      {0x0033, "ATA8-ACS R3e"},
      {0x0039, "ATA8-ACS R4c"},
      {0x0042, "ATA8-ACS R3f"},
      {0x0052, "ATA8-ACS R3b"},
      {0x005E, "ACS-4 R5"},
      {0x006D, "ACS-3 R5"},
      {0x0082, "ACS-2 published"},
      {0x0107, "ATA8-ACS R2d"},
      {0x010A, "ACS-3 published"},
      {0x0110, "ACS-2 R3"},
      {0x011B, "ACS-3 R4"},
  };
  return names;
}

struct AtaFeatureBit {
  std::size_t word;
  int bit;
  std::string_view name;
  bool bitAlone;  // listed on the bit even when the word looks blank
};

constexpr std::array<AtaFeatureBit, 9> kAtaFeatureBits{{
    {kWordCommandSet1, 0, "S.M.A.R.T.", false},
    {kWordCommandSet2, 10, "48bit LBA", false},
    {kWordCommandSet2, 3, "APM", false},
    {kWordCommandSet2, 9, "AAM", false},
    {kWordSataCapabilities, 8, "NCQ", false},
    {kWordDataSetManagement, 0, "TRIM", true},
    {kWordSataFeatures, 8, "DevSleep", false},
    {kWordCommandSet1, 5, "VolatileWriteCache", false},
    {kWordCommandSet1, 1, "Security", false},
}};

struct NvmeFeatureBit {
  std::size_t offset;
  std::size_t width;   // bytes of the field
  std::uint16_t mask;  // any of these bits
  std::string_view name;
};

constexpr std::array<NvmeFeatureBit, 8> kNvmeFeatureBits{{
    {kNvmeOncs, 2, 1u << 2, "TRIM"},
    {kNvmeVwc, 1, 1u << 0, "VolatileWriteCache"},
    {kNvmeOacs, 2, 1u << 4, "Self-test"},
    {kNvmeOacs, 2, 1u << 1, "Format NVM"},
    {kNvmeSanicap, 1, 0x7, "Sanitize"},
    {kNvmeOacs, 2, 1u << 0, "Security"},
    {kNvmeApsta, 1, 1u << 0, "APST"},
    {kNvmeHctma, 2, 1u << 0, "Thermal throttling"},
}};

// An NVMe text field: space-padded ASCII.
std::string nvmeText(std::span<const std::byte> bytes, std::size_t offset, std::size_t length) {
  const auto field = bytes.subspan(offset, length);
  return trim(std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
}

bool syntheticAnswer(const IdentifyWords& word) {
  bool featureWordsBlank = true;
  for (std::size_t n = kWordCommandSet1; n <= kWordCommandSetDefault; ++n) {
    featureWordsBlank = featureWordsBlank && !informative(word(n));
  }
  const bool lbaSupported = bit(word(kWordCapabilities), 9);
  const bool noCapacity = word.pair(kWordLbaCapacity) == 0 && word.quad(kWordLba48Capacity) == 0;
  return featureWordsBlank || !lbaSupported || (noCapacity && word(kWordMajorVersion) == 0);
}

std::string worldWideName(const IdentifyWords& word) {
  std::array<char, 20> text{};
  std::snprintf(text.data(), text.size(), "%04X %04X %04X %04X", word(kWordWorldWideName),
                word(kWordWorldWideName + 1), word(kWordWorldWideName + 2), word(kWordWorldWideName + 3));
  return text.data();
}

}  // namespace

std::string cleanID(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  while (!text.empty()) {
    const auto character = frontCharacter(text);
    if (!removedFromNames(character.code)) appendUtf8(kept, character.code);
    text.remove_prefix(character.length);
  }
  return trim(kept);
}

std::string ataString(std::span<const std::byte> bytes) {
  std::string swapped;
  swapped.reserve(bytes.size());
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    swapped.push_back(static_cast<char>(bytes[i + 1]));
    swapped.push_back(static_cast<char>(bytes[i]));
  }
  if (bytes.size() % 2 != 0) swapped.push_back(static_cast<char>(bytes.back()));
  return cleanID(swapped);
}

std::optional<AtaIdentify> parseATAIdentify(std::span<const std::byte> bytes) {
  if (bytes.size() < kAtaIdentifySize) return std::nullopt;
  const auto block = bytes.first(kAtaIdentifySize);
  const IdentifyWords word(block);
  AtaIdentify identify;

  identify.model = word.text(kWordModel, 20);
  identify.serial = word.text(kWordSerial, 10);
  identify.firmware = word.text(kWordFirmware, 4);

  if (const auto sata = word(kWordSataCapabilities); informative(sata)) {
    identify.sataMax = bit(sata, 3) ? 3 : bit(sata, 2) ? 2 : bit(sata, 1) ? 1 : 0;
    identify.sataCur = (word(kWordSataCurrentSpeed) >> 1) & 0x7;
  }

  identify.trim = bit(word(kWordDataSetManagement), 0);
  const auto rotation = word(kWordRotationRate);
  identify.nonRotating = rotation == 1;
  identify.rpm = rotation >= 2 && rotation <= 0xFFFE ? rotation : 0;

  identify.valid =
      !bit(word(kWordGeneralConfiguration), 15) && !identify.model.empty() && printableAscii(identify.model);
  identify.synthetic = syntheticAnswer(word);

  if (!identify.synthetic) {
    identify.standard = ataStandard(word(kWordMajorVersion), word(kWordMinorVersion));
    const auto commandSet1 = word(kWordCommandSet1);
    const auto commandSet2 = word(kWordCommandSet2);
    identify.lba48 = featureWordValid(commandSet2) && bit(commandSet2, 10);
    identify.hpaSup = commandSet1 != kBlankWord && bit(commandSet1, 10);
    identify.dcoSup = featureWordValid(commandSet2) && bit(commandSet2, 11);
    const auto lba48Capacity = word.quad(kWordLba48Capacity);
    identify.maxLBA = lba48Capacity != 0 ? lba48Capacity : word.pair(kWordLbaCapacity);
    identify.features = ataFeatures(block);
  }

  identify.formFactor = ataFormFactor(word(kWordFormFactor));

  // NAA 5: an IEEE registered name, whose company ID follows the NAA nibble.
  if (const auto naaWord = word(kWordWorldWideName); (naaWord >> 12) == 5) {
    identify.wwn = worldWideName(word);
    identify.oui = (static_cast<std::uint32_t>(naaWord & 0x0FFF) << 12) | (word(kWordWorldWideName + 1) >> 4);
  }
  return identify;
}

std::optional<NvmeIdentify> parseNVMeIdentify(std::span<const std::byte> bytes) {
  if (bytes.size() < kNvmeIdentifyMinimumSize) return std::nullopt;
  NvmeIdentify identify;
  identify.vid = le16(bytes, kNvmeVid);
  identify.ssvid = le16(bytes, kNvmeSsvid);
  identify.serial = nvmeText(bytes, kNvmeSerial, 20);
  identify.model = nvmeText(bytes, kNvmeModel, 40);
  identify.firmware = nvmeText(bytes, kNvmeFirmware, 8);
  identify.oui = le16(bytes, kNvmeIeeeOui) |
                 static_cast<std::uint32_t>(readLe<std::uint8_t>(bytes, kNvmeIeeeOui + 2)) << 16;
  identify.trim = bit(le16(bytes, kNvmeOncs), 2);
  identify.valid = informative(identify.vid) && !identify.model.empty() && printableAscii(identify.model);
  identify.standard = nvmeStandard(le32(bytes, kNvmeVersion));
  identify.features = nvmeFeatures(bytes);
  identify.saniCap = le32(bytes, kNvmeSanicap);
  return identify;
}

std::string ataStandard(std::uint16_t major, std::uint16_t minor) {
  if (major == 0 || major == kBlankWord) return {};
  const auto& majorNames = ataMajorNames();
  for (int number = 14; number >= 4; --number) {
    if (!bit(major, number)) continue;
    const auto name = majorNames.find(number);
    if (name == majorNames.end()) continue;
    std::string standard(name->second);
    const auto& minorNames = ataMinorNames();
    if (const auto minorName = minorNames.find(minor); minorName != minorNames.end()) {
      standard.append(" | ").append(minorName->second);
    }
    return standard;
  }
  return {};
}

std::vector<std::string> ataFeatures(std::span<const std::byte> identify) {
  const IdentifyWords word(identify);
  std::vector<std::string> features;
  for (const auto& feature : kAtaFeatureBits) {
    const auto value = word(feature.word);
    if ((feature.bitAlone || informative(value)) && bit(value, feature.bit)) {
      features.emplace_back(feature.name);
    }
  }
  return features;
}

std::string nvmeStandard(std::uint32_t version) {
  if (version == 0) return "NVM Express 1.0 / 1.1";
  if (version < 0x10000 || version > 0x9FFFF) return {};
  const auto major = version >> 16;
  const auto minor = (version >> 8) & 0xFF;
  const auto tertiary = version & 0xFF;
  std::string standard = "NVM Express " + std::to_string(major) + "." + std::to_string(minor);
  if (tertiary != 0) standard += "." + std::to_string(tertiary);
  return standard;
}

std::vector<std::string> nvmeFeatures(std::span<const std::byte> identify) {
  std::vector<std::string> features{"S.M.A.R.T."};
  for (const auto& feature : kNvmeFeatureBits) {
    const std::uint16_t value =
        feature.width == 1 ? readLe<std::uint8_t>(identify, feature.offset) : le16(identify, feature.offset);
    if (value & feature.mask) features.emplace_back(feature.name);
  }
  return features;
}

}  // namespace kel::drives
