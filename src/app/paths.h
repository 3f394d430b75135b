#pragma once
// Paths from the seam's UTF-8 texts, correct on both systems.

#include <filesystem>
#include <string>

namespace kel::app {

inline std::filesystem::path pathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string pathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace kel::app
