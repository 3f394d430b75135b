// Any bytes as an IDENTIFY DEVICE answer. Beyond not crashing or reading
// outside the input, the parser promises clean texts: cleaning its model again
// changes nothing, and a model it calls valid is printable ASCII.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "drives/identify.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kel::drives;
  const auto bytes = std::as_bytes(std::span(data, size));
  if (const auto identify = parseATAIdentify(bytes)) {
    if (cleanID(identify->model) != identify->model) std::abort();
    if (identify->valid) {
      for (const char c : identify->model) {
        if (c < 32 || c > 126) std::abort();
      }
    }
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto cleaned = cleanID(text);
  if (cleanID(cleaned) != cleaned) std::abort();
  return 0;
}
