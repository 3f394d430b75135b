#pragma once
// The lab's record of every call it decoded, one line each, so tests can check
// what the engine sent ("disk2 read offset=0 length=8192") and not only what
// it concluded.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kel::lab {

class Journal {
 public:
  void add(std::string line);
  std::vector<std::string> lines() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

// "0x000700A0": control codes as Windows headers write them.
std::string hex32(std::uint32_t value);
// "0xC0000000", "0x0": access masks and flags.
std::string hexShort(std::uint32_t value);

}  // namespace kel::lab
