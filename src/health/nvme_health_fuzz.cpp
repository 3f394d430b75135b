// libFuzzer target: the input is an NVMe SMART / Health Information log page.

#include <cstddef>
#include <cstdint>
#include <span>

#include "health/nvme_health.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kel::health::SmartInfo info;
  info.nvme = kel::health::parseNVMeHealth(std::as_bytes(std::span(data, size)));
  kel::health::judgeNVMe(info);
  return 0;
}
