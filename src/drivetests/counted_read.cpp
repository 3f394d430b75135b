#include "drivetests/counted_read.h"

namespace kel::drivetests {
namespace {

// The first failures tell where the trouble is; more offsets would only make
// the record long.
constexpr std::size_t kKeptErrorOffsets = 20;

}  // namespace

CountedReads::CountedReads(drives::RawReader& reader, const ReadHooks& hooks, TestResult& result)
    : m_reader(reader), m_hooks(hooks), m_result(result) {
  // Room for every kept offset now, so a failing read allocates nothing.
  m_result.errOffsets.reserve(kKeptErrorOffsets);
}

ReadStep CountedReads::read(std::span<std::byte> buffer, std::int64_t offset) {
  const ReadStep step = hookedRead(m_reader, m_hooks, buffer, offset);
  switch (step) {
    case ReadStep::kCancelled:
      m_result.cancelled = true;
      return step;
    case ReadStep::kFailed:
      ++m_result.readErrors;
      if (m_result.errOffsets.size() < kKeptErrorOffsets) m_result.errOffsets.push_back(offset);
      break;
    case ReadStep::kRead:
      break;
  }
  m_result.bytesRead += static_cast<std::int64_t>(buffer.size());
  return step;
}

}  // namespace kel::drivetests
