#include "lab/json_reader.h"

#include <charconv>

namespace kel::lab {

namespace {

// A whole number that fits 32 bits unsigned, however the JSON holds it.
std::optional<std::uint32_t> asCode(const nlohmann::json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  const auto number = value.get<std::int64_t>();
  if (number < 0 || number > 0xFFFFFFFFLL) return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

}  // namespace

JsonReader::JsonReader(const nlohmann::json& object, std::string where)
    : m_object(object), m_where(std::move(where)) {
  if (!m_object.is_object()) fail("must be an object");
}

const nlohmann::json* JsonReader::find(std::string_view key) {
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
  if (auto number = asCode(*value)) return number;
  if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    std::uint32_t code = 0;
    if (text.starts_with("0x") || text.starts_with("0X")) {
      const auto* end = text.data() + text.size();
      const auto [stop, error] = std::from_chars(text.data() + 2, end, code, 16);
      if (error == std::errc() && stop == end && text.size() > 2) return code;
    }
  }
  fail("\"" + std::string(key) + "\" must be a number or a hexadecimal text such as \"0x1F\"");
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
  if (auto number = asCode(*value)) return *number;
  if (value->is_string()) {
    if (auto number = enumNumber(table, value->get<std::string>())) return *number;
  }
  std::string names;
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
  if (!m_problem) m_problem = m_where + ": " + problem;
}

Result<void> JsonReader::finish() {
  if (!m_problem && m_object.is_object()) {
    for (const auto& [key, value] : m_object.items()) {
      if (!m_asked.contains(key)) {
        fail("unknown key \"" + key + "\"");
        break;
      }
    }
  }
  if (m_problem) return Error{0, *m_problem};
  return {};
}

}  // namespace kel::lab
