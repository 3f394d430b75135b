/*
 * Turns recorded drive answers into byte blocks. parseHex decodes hexadecimal text, readBlockFile
 * loads a file whole, and recordedBlock chooses between the two from a scenario's JSON value.
 * readFixture sorts fixture bytes by their first four bytes. If they match a known tag,
 * parseTaggedRecords splits the bytes and each record fills one Fixture field. Otherwise the whole
 * input is accepted only as a 512-byte ATA or 4096-byte NVMe identify block. Every failure comes
 * back as an Error with code 0.
 */
#include "lab/recorded_answers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>

namespace kel::lab {

namespace {

constexpr std::size_t kTagLength = 4;
// A header is the 4-byte tag followed by the 4-byte big-endian length, so 8 bytes.
constexpr std::size_t kRecordHeader = 8;
constexpr std::size_t kPlainAtaIdentify = 512;
constexpr std::size_t kPlainNvmeIdentify = 4096;
// These tags are matched only against the first four bytes to decide whether the input is tagged.
// Later records may carry any printable tag until readFixture rejects it.
constexpr std::array<std::string_view, 4> kTags{"IDFY", "SMDT", "SMTH", "SMST"};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The precondition is at least four bytes; both callers guarantee it. Example: bytes 00 00 02 00
// give (2 << 8) = 512.
std::uint32_t bigEndian32(std::span<const std::byte> bytes) {
  std::uint32_t value = 0;
  for (const std::byte b : bytes.first(4)) value = (value << 8) | std::to_integer<std::uint32_t>(b);
  return value;
}

Error fixtureError(const std::string& problem) { return Error{0, "fixture: " + problem}; }

}  // namespace

// `high` holds the first digit of a pair and is -1 between pairs, so white space in the middle of
// a pair is refused. Example: "7A" gives 7 * 16 + 10 = 122. Empty text gives an empty block.
Result<Block> parseHex(std::string_view text) {
  Block bytes;
  int high = -1;
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (high >= 0) return Error{0, "hexadecimal bytes come as pairs of digits"};
      continue;
    }
    const int digit = hexValue(c);
    if (digit < 0) return Error{0, std::string("'") + c + "' is not a hexadecimal digit"};
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<std::byte>(high * 16 + digit));
      high = -1;
    }
  }
  if (high >= 0) return Error{0, "hexadecimal bytes come as pairs of digits"};
  return bytes;
}

Result<Block> readBlockFile(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return Error{0, "could not read " + file.string()};
  Block bytes;
  // istreambuf_iterator keeps every byte, including white space. The cast through unsigned char
  // keeps values 128 to 255 intact.
  std::transform(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>(),
                 std::back_inserter(bytes),
                 [](char c) { return static_cast<std::byte>(static_cast<unsigned char>(c)); });
  return bytes;
}

Result<Block> recordedBlock(const nlohmann::json& value, const std::filesystem::path& folder) {
  if (value.is_string()) return parseHex(value.get_ref<const std::string&>());
  // The object must have exactly one key, so {"file": ..., "hex": ...} is refused.
  if (value.is_object() && value.size() == 1 && value.contains("file") &&
      value["file"].is_string()) {
    // Under std::filesystem rules, an absolute name replaces `folder` instead of being appended to
    // it.
    return readBlockFile(folder / value["file"].get<std::string>());
  }
  return Error{0, "a recorded answer is hexadecimal text or {\"file\": \"<name>\"}"};
}

Result<std::map<std::string, Block>> parseTaggedRecords(std::span<const std::byte> bytes) {
  std::map<std::string, Block> records;
  std::size_t at = 0;
  // `at` always points at the start of a record. The loop ends cleanly only when the last record
  // finishes exactly at the end of the input.
  while (at < bytes.size()) {
    if (bytes.size() - at < kRecordHeader) return fixtureError("a record header is cut short");
    std::string tag;
    for (const std::byte b : bytes.subspan(at, kTagLength)) {
      const auto c = std::to_integer<unsigned char>(b);
      if (!std::isprint(c)) return fixtureError("a record tag is not text");
      tag += static_cast<char>(c);
    }
    const std::uint32_t length = bigEndian32(bytes.subspan(at + kTagLength));
    at += kRecordHeader;
    // Comparing against the bytes that remain cannot wrap, because `at` never passes the size. `at
    // + length` could overflow for a huge length.
    if (length > bytes.size() - at) return fixtureError("record " + tag + " runs past the end");
    const auto data = bytes.subspan(at, length);
    // emplace leaves the map unchanged for a tag it already holds and returns false, which turns a
    // duplicate tag into an error.
    if (!records.emplace(tag, Block(data.begin(), data.end())).second)
      return fixtureError("record " + tag + " comes twice");
    at += length;
  }
  return records;
}

Result<Fixture> readFixture(std::span<const std::byte> bytes) {
  Fixture fixture;
  std::string first;
  // Input shorter than four bytes gives a shorter string that matches no tag. It then falls to the
  // size checks below and fails.
  for (const std::byte b : bytes.first(std::min(bytes.size(), kTagLength)))
    first += static_cast<char>(std::to_integer<unsigned char>(b));
  const bool tagged = std::ranges::find(kTags, first) != kTags.end();
  if (!tagged) {
    if (bytes.size() == kPlainAtaIdentify) {
      fixture.ataIdentify = Block(bytes.begin(), bytes.end());
    } else if (bytes.size() == kPlainNvmeIdentify) {
      fixture.nvmeIdentify = Block(bytes.begin(), bytes.end());
    } else {
      return fixtureError("neither tagged records nor a 512- or 4096-byte identify block");
    }
    return fixture;
  }
  auto records = parseTaggedRecords(bytes);
  if (!records) return records.error();
  // Each tag fills its own field, so the map's alphabetical order does not matter. A field whose
  // tag is absent stays an empty optional, and the tagged path never sets nvmeIdentify.
  for (auto& [tag, data] : *records) {
    if (tag == "SMST") {
      if (data.size() != 4) return fixtureError("record SMST must hold 4 bytes");
      // A stored 0 makes selfAssessmentFails true, and any other value makes it false.
      fixture.selfAssessmentFails = bigEndian32(data) == 0;
      continue;
    }
    // Points at the optional that this tag fills, or null for a tag outside IDFY, SMDT and SMTH.
    std::optional<Block>* slot = tag == "IDFY"   ? &fixture.ataIdentify
                                 : tag == "SMDT" ? &fixture.smartData
                                 : tag == "SMTH" ? &fixture.smartThresholds
                                                 : nullptr;
    if (slot == nullptr) return fixtureError("unknown record " + tag);
    if (data.size() != kPlainAtaIdentify)
      return fixtureError("record " + tag + " must hold 512 bytes");
    *slot = std::move(data);
  }
  return fixture;
}

}  // namespace kel::lab
