#pragma once
// Reads the fields of one object of a scenario. It remembers the first problem
// and hands out fallbacks meanwhile, so a parser reads every field in a row and
// reports once: "drive 3: \"size\" must be a whole number".

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lab/storage_enums.h"
#include "platform/result.h"

namespace kel::lab {

class JsonReader {
 public:
  // `where` names the object in messages ("drive 3", "fault rule 2").
  JsonReader(const nlohmann::json& object, std::string where);

  bool has(std::string_view key) const;
  std::string text(std::string_view key, std::string fallback = {});
  std::optional<std::string> optionalText(std::string_view key);
  std::int64_t integer(std::string_view key, std::int64_t fallback);
  // Absent and null both give nothing.
  std::optional<std::int64_t> optionalInteger(std::string_view key);
  // A number or a text in hexadecimal ("0xC0000000"), for Windows codes and masks.
  std::optional<std::uint32_t> optionalCode(std::string_view key);
  // A number of bytes, 64 bits wide since drives are larger than 4 GiB: a whole
  // number or a hexadecimal text ("0x200000000"). Absent and null give nothing.
  std::optional<std::uint64_t> byteCount(std::string_view key);
  double number(std::string_view key, double fallback);
  bool flag(std::string_view key, bool fallback);
  // An enumeration given by its name or its number.
  std::uint32_t enumeration(std::string_view key, std::span<const EnumName> table,
                            std::uint32_t fallback);
  // The array or object under `key`, or null when absent.
  const nlohmann::json* list(std::string_view key);
  const nlohmann::json* object(std::string_view key);
  // Whatever is under `key`, for values of more than one form; null when
  // absent or null.
  const nlohmann::json* value(std::string_view key);

  void fail(const std::string& problem);
  const std::string& where() const { return m_where; }
  // The first problem, including a key this reader was never asked for (most
  // often a misspelt one).
  Result<void> finish();

 private:
  const nlohmann::json* find(std::string_view key);

  const nlohmann::json& m_object;
  std::string m_where;
  std::set<std::string, std::less<>> m_asked;
  std::optional<std::string> m_problem;
};

}  // namespace kel::lab
