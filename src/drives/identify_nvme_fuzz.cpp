// Any bytes as an NVMe Identify Controller answer: no crash, no read outside
// the input, and a model called valid is printable ASCII.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "drives/identify.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kel::drives;
  const auto bytes = std::as_bytes(std::span(data, size));
  if (const auto identify = parseNVMeIdentify(bytes)) {
    if (identify->valid) {
      for (const char c : identify->model) {
        if (c < 32 || c > 126) std::abort();
      }
    }
  }
  if (nvmeFeatures(bytes).empty()) std::abort();
  return 0;
}
