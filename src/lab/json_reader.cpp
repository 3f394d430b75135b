/*
 * Reads typed fields of one JSON object for the scenario parsers. Each getter records the key as
 * asked, checks the value's type, and on a mismatch records a problem through fail() and returns
 * the fallback or nothing, so a parser reads all its fields in a row. finish() then reports the
 * first problem, or the first key nobody asked for. Codes and byte counts accept hexadecimal text
 * as well as numbers, and whole numbers are checked against the target width instead of wrapping.
 */
#include "lab/json_reader.h"

#include <charconv>
#include <limits>

namespace kel::lab {

namespace {

// A whole number that fits `Number` (unsigned), however the JSON holds it.
template <class Number>
std::optional<Number> asWhole(const nlohmann::json& value) {
  // Floats such as 2.0 are not whole numbers here; a negative such as -1 is refused instead of
  // becoming 2^64-1 through the unsigned get.
  if (!value.is_number_integer()) return std::nullopt;
  if (!value.is_number_unsigned() && value.get<std::int64_t>() < 0) return std::nullopt;
  const auto number = value.get<std::uint64_t>();
  // For a 32-bit target, 4294967296 is refused here rather than truncated to 0.
  if (number > std::numeric_limits<Number>::max()) return std::nullopt;
  return static_cast<Number>(number);
}

// That, or "0x" or "0X" and at least one hexadecimal digit, all of the text.
template <class Number>
std::optional<Number> asWholeOrHex(const nlohmann::json& value) {
  if (auto number = asWhole<Number>(value)) return number;
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  // "0x" alone is refused by the length check; the prefix is required, so a bare "1F" is not taken
  // as hexadecimal.
  if (text.size() <= 2 || !(text.starts_with("0x") || text.starts_with("0X"))) return std::nullopt;
  Number number = 0;
  const auto* end = text.data() + text.size();
  // Parsing starts after the prefix. An overflowing value such as "0x100000000" for 32 bits sets
  // an error, and trailing text as in "0x1Fz" leaves stop short of end; both give nothing.
  const auto [stop, error] = std::from_chars(text.data() + 2, end, number, 16);
  if (error != std::errc() || stop != end) return std::nullopt;
  return number;
}

}  // namespace

JsonReader::JsonReader(const nlohmann::json& object, std::string where)
    : m_object(object), m_where(std::move(where)) {
  // A non-object is reported at once; find() then returns null for every key, so each getter hands
  // out its fallback.
  if (!m_object.is_object()) fail("must be an object");
}

const nlohmann::json* JsonReader::find(std::string_view key) {
  // The key is recorded before anything else, even when absent or when the object is not an
  // object, because finish() treats any present key missing from this set as unknown.
  m_asked.emplace(key);
  if (!m_object.is_object()) return nullptr;
  const auto found = m_object.find(key);
  return found == m_object.end() ? nullptr : &*found;
}

bool JsonReader::has(std::string_view key) const {
  return m_object.is_object() && m_object.contains(key);
}

std::string JsonReader::text(std::string_view key, std::string fallback) {
  return optionalText(key).value_or(std::move(fallback));
}

std::optional<std::string> JsonReader::optionalText(std::string_view key) {
  const auto* value = find(key);
  // Null is treated like an absent key, so a scenario can write null to keep the default.
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) {
    fail("\"" + std::string(key) + "\" must be a text");
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::int64_t JsonReader::integer(std::string_view key, std::int64_t fallback) {
  return optionalInteger(key).value_or(fallback);
}

std::optional<std::int64_t> JsonReader::optionalInteger(std::string_view key) {
  const auto* value = find(key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_number_integer()) {
    fail("\"" + std::string(key) + "\" must be a whole number");
    return std::nullopt;
  }
  return value->get<std::int64_t>();
}

std::optional<std::uint32_t> JsonReader::optionalCode(std::string_view key) {
  const auto* value = find(key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (auto number = asWholeOrHex<std::uint32_t>(*value)) return number;
  fail("\"" + std::string(key) + "\" must be a number or a hexadecimal text such as \"0x1F\"");
  return std::nullopt;
}

std::optional<std::uint64_t> JsonReader::byteCount(std::string_view key) {
  const auto* value = find(key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (auto number = asWholeOrHex<std::uint64_t>(*value)) return number;
  fail("\"" + std::string(key) +
       "\" must be a number of bytes or a hexadecimal text such as \"0x200000000\"");
  return std::nullopt;
}

double JsonReader::number(std::string_view key, double fallback) {
  const auto* value = find(key);
  if (value == nullptr || value->is_null()) return fallback;
  if (!value->is_number()) {
    fail("\"" + std::string(key) + "\" must be a number");
    return fallback;
  }
  return value->get<double>();
}

bool JsonReader::flag(std::string_view key, bool fallback) {
  const auto* value = find(key);
  if (value == nullptr || value->is_null()) return fallback;
  if (!value->is_boolean()) {
    fail("\"" + std::string(key) + "\" must be true or false");
    return fallback;
  }
  return value->get<bool>();
}

std::uint32_t JsonReader::enumeration(std::string_view key, std::span<const EnumName> table,
                                      std::uint32_t fallback) {
  const auto* value = find(key);
  if (value == nullptr || value->is_null()) return fallback;
  // A number is taken as it is, without checking that the table has an entry for it.
  if (auto number = asWhole<std::uint32_t>(*value)) return *number;
  if (value->is_string()) {
    if (auto number = enumNumber(table, value->get<std::string>())) return *number;
  }
  std::string names;
  // Lists every name the table holds, comma separated, so the message shows all accepted
  // spellings.
  for (const auto& entry : table) names += (names.empty() ? "" : ", ") + std::string(entry.name);
  fail("\"" + std::string(key) + "\" must be a number or one of " + names);
  return fallback;
}

const nlohmann::json* JsonReader::list(std::string_view key) {
  const auto* value = find(key);
  if (value == nullptr || value->is_null()) return nullptr;
  if (!value->is_array()) {
    fail("\"" + std::string(key) + "\" must be a list");
    return nullptr;
  }
  return value;
}

const nlohmann::json* JsonReader::object(std::string_view key) {
  const auto* value = find(key);
  if (value == nullptr || value->is_null()) return nullptr;
  if (!value->is_object()) {
    fail("\"" + std::string(key) + "\" must be an object");
    return nullptr;
  }
  return value;
}

const nlohmann::json* JsonReader::value(std::string_view key) {
  const auto* found = find(key);
  return found == nullptr || found->is_null() ? nullptr : found;
}

void JsonReader::fail(const std::string& problem) {
  // Only the first problem is kept, prefixed with where: "drive 3: \"size\" must be a whole
  // number"; later failures are dropped.
  if (!m_problem) m_problem = m_where + ": " + problem;
}

Result<void> JsonReader::finish() {
  // Unknown keys are looked for only when nothing failed yet, and the loop stops at the first one
  // in the object's key order, so at most one is reported.
  if (!m_problem && m_object.is_object()) {
    for (const auto& [key, value] : m_object.items()) {
      if (!m_asked.contains(key)) {
        fail("unknown key \"" + key + "\"");
        break;
      }
    }
  }
  // Scenario problems carry code 0; only the message tells them apart.
  if (m_problem) return Error{0, *m_problem};
  return {};
}

}  // namespace kel::lab
