/*
 * Keeps the journal's lines under one mutex, so hung and released workers can add while a test
 * copies a snapshot; hex32 pads codes to eight digits.
 */
#include "lab/journal.h"

#include <cstdio>

namespace kel::lab {

void Journal::add(std::string line) {
  std::lock_guard lock(m_mutex);
  m_lines.push_back(std::move(line));
}

std::vector<std::string> Journal::lines() const {
  std::lock_guard lock(m_mutex);
  return m_lines;
}

std::string hex32(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

std::string hexShort(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

}  // namespace kel::lab
