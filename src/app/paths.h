#pragma once
// Paths from the seam's UTF-8 texts, correct on both systems.

#include <filesystem>
#include <string>

namespace kel::app {

inline std::filesystem::path pathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace kel::app
